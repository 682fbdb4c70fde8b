// The suite's entry. Under Wine without a window manager, every visible
// window that closes (each error box) makes Wine wait two seconds for a
// window manager that never answers; the suite therefore asks Wine, for this
// program only, not to hand its windows to one. On Windows nothing changes.
#include <gtest/gtest.h>

#if defined(_WIN32)
#include <kelpie/win32.h>

namespace {

bool RunsUnderWine() {
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

void KeepWindowsUnmanaged() {
    HKEY key = nullptr;
    const char* path = "Software\\Wine\\AppDefaults\\framework_kelpie_test.exe\\X11 Driver";
    if (RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return;
    static const char no[] = "N";
    RegSetValueExA(key, "Managed", 0, REG_SZ, reinterpret_cast<const BYTE*>(no), sizeof no);
    RegCloseKey(key);
}

}  // namespace
#endif

int main(int argc, char** argv) {
#if defined(_WIN32)
    if (RunsUnderWine())
        KeepWindowsUnmanaged();
#endif
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
