// Creates N empty files, one after another, in one directory with
// CreateFileW(CREATE_NEW), and prints the milliseconds each 500 took: under
// Wine each new name costs in proportion to the files already there, which
// is what makes a large PNG export into one directory grow faster than its
// count there (docs/exporter.md). A Windows program of its own, built and
// run by hand:
//
//   x86_64-w64-mingw32-g++-posix -O2 -static windows_directory_growth.cpp -o growth.exe
//   wine growth.exe DIRECTORY [N, default 8000]
#include <windows.h>
#include <cstdio>
#include <cstdlib>
int main(int argc, char** argv) {
    const int total = argc > 2 ? std::atoi(argv[2]) : 8000;
    wchar_t dir[260];
    MultiByteToWideChar(CP_UTF8, 0, argv[1], -1, dir, 260);
    CreateDirectoryW(dir, nullptr);
    LARGE_INTEGER frequency, start, now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    for (int i = 0; i < total; ++i) {
        wchar_t name[300];
        swprintf(name, 300, L"%ls\\brindle-%06d.png", dir, i);
        HANDLE file = CreateFileW(name, GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            std::printf("failed at %d: %lu\n", i, GetLastError());
            return 1;
        }
        CloseHandle(file);
        if ((i + 1) % 500 == 0) {
            QueryPerformanceCounter(&now);
            std::printf("%5d files: %7.1f ms for the last 500\n", i + 1,
                        1000.0 * (now.QuadPart - start.QuadPart) / frequency.QuadPart);
            start = now;
        }
    }
}
