// brindle-export: saves textures of the Brindle sequence as raw bytes or PNG
// files, or the picture the program's window shows after a number of passes.
#include <cstdio>
#include <string_view>
#include <vector>

#include "tools/exporter.h"
#include "tools/interrupt_cleanup.h"
#include "tools/output_file.h"

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    brindle::exporter::RemoveTemporariesOnInterrupt();
    return brindle::exporter::RunExporter(args, stdout, stderr);
}
