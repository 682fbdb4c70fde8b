#!/usr/bin/env python3
"""Writes the constants probe: a program, built against the real Windows
headers, that checks every declaration of our own Win32 header against them.

    generate_constants_probe.py OUR_HEADER OUTPUT.cpp

For each object-like #define (or constexpr) of OUR_HEADER the probe evaluates
our definition's text where the real headers are in force and compares it
with the real macro of the same name: a wrong value, a wrong composition or a
wrong type of literal shows. Function-like macros are compared on sample
arguments. The scalar types and structures are declared again, as we declare
them, inside a namespace, and their sizes, signedness and field offsets are
compared with the real ones. A name the real headers lack fails, unless
ABSENT_ON_WINDOWS names it.

Every #define line must be one of these kinds; any other stops the
generator, so a new declaration cannot go unchecked. The probe counts what
it checked of each kind and fails when a count is below the least its
arguments give (constants=N macros=N types=N structures=N), so a parser
change that drops declarations cannot pass as "all of them agree".
"""

import re
import sys

# Names our header has and the 64-bit Windows headers leave out, and why.
ABSENT_ON_WINDOWS = {
    # 32-bit-only window-value indices: 64-bit Windows has the GWLP_ forms.
    "GWL_WNDPROC": "32-bit only",
    "GWL_HINSTANCE": "32-bit only",
    "GWL_HWNDPARENT": "32-bit only",
}

# Empty defines: calling conventions, meaningful on 32-bit x86 only; the real
# headers must have them too.
EMPTY_ALLOWED = {"WINAPI", "CALLBACK", "APIENTRY", "WINAPIV"}

# Function-like macros that declare rather than compute.
DECLARING_MACROS = {"BRINDLE_DECLARE_HANDLE"}

# Sample arguments for function-like macros, by number of parameters.
SAMPLES = {
    1: ["0", "1", "0x7F", "0x1234", "0x12345678", "0xFFFF8001", "-2"],
    2: [("0x12", "0x34"), ("0x1FF", "0x2FF"), ("-1", "1"), ("0x12345", "0x6789A")],
    3: [("0x12", "0x34", "0x56"), ("0x1FF", "0x80", "-1")],
}

DEFINE = re.compile(r"^\s*#\s*define\s+(\w+)(\(([^)]*)\))?\s*(.*)$")
CONSTEXPR = re.compile(r"^\s*(?:inline\s+)?constexpr\s+[\w:\s\*]+?\s(\w+)\s*=\s*(.+);\s*$")
SCALAR_TYPEDEF = re.compile(r"^typedef\s+([\w\s\*]+?)\s*\b(\w+);$")
FIELD = re.compile(r"^([\w\s\*]+?)\s*\b(\w+)(\[\d+\])?;$")


def logical_lines(text):
    """Joins lines continued with a backslash."""
    joined = []
    pending = ""
    for line in text.splitlines():
        if line.endswith("\\"):
            pending += line[:-1] + " "
            continue
        joined.append(pending + line)
        pending = ""
    return joined


def strip_comment(line):
    return re.sub(r"//.*$", "", line).rstrip()


class Header:
    def __init__(self, text):
        self.constants = []  # (name, expression)
        self.function_macros = []  # (name, parameters, body)
        self.empty = []
        self.scalars = []  # type names of scalar and handle typedefs
        self.structs = []  # (name, [fields])
        self.type_lines = []  # our declarations of types, to redeclare
        self.parse(text)

    def parse(self, text):
        in_types = True
        struct_depth = 0
        struct_fields = []
        nested_fields = []
        for raw in logical_lines(text):
            line = strip_comment(raw).strip()
            if not line:
                continue
            if line.startswith("extern \"C\""):
                in_types = False
            define = DEFINE.match(line)
            if define:
                self.classify_define(define)
                if in_types and define.group(1).startswith("BRINDLE_"):
                    self.type_lines.append(line)
                continue
            if re.match(r"^#\s*(undef\s+BRINDLE_|pragma\s+pack)", line) and in_types:
                self.type_lines.append(line)
                continue
            if line.startswith("#"):
                continue  # #pragma, #include, #ifndef/#endif guards
            constexpr = CONSTEXPR.match(line)
            if constexpr:
                self.constants.append((constexpr.group(1), constexpr.group(2)))
                continue
            if not in_types:
                continue
            self.type_lines.append(line)
            # Structures: fields at the first level, and those of anonymous
            # structures inside, which are reached directly.
            if struct_depth == 0 and re.match(r"^typedef\s+(struct|union)\b.*\{$", line):
                struct_depth = 1
                struct_fields = []
                continue
            if struct_depth > 0:
                if line.endswith("{"):
                    struct_depth += 1
                    nested_fields = []
                    continue
                if line.startswith("}"):
                    struct_depth -= 1
                    if struct_depth == 0:
                        names = re.match(r"^\}\s*(\w+)", line)
                        if not names:
                            sys.exit("unnamed structure in our header: " + line)
                        self.structs.append((names.group(1), struct_fields))
                    elif line == "};":
                        struct_fields.extend(nested_fields)  # reached directly
                    else:
                        member = re.match(r"^\}\s*(\w+);$", line)
                        if member:
                            struct_fields.append(member.group(1))
                    continue
                field = FIELD.match(line)
                if field:
                    (struct_fields if struct_depth == 1 else nested_fields).append(field.group(2))
                continue
            scalar = SCALAR_TYPEDEF.match(line)
            if scalar and "(" not in line:
                self.scalars.append(scalar.group(2))
            handle = re.match(r"^BRINDLE_DECLARE_HANDLE\((\w+)\);$", line)
            if handle:
                self.scalars.append(handle.group(1))

    def classify_define(self, match):
        name, is_function, parameters, body = match.group(1), match.group(2), match.group(3), match.group(4)
        body = strip_comment(body).strip()
        if is_function:
            if name in DECLARING_MACROS:
                return
            params = [p.strip() for p in parameters.split(",") if p.strip()]
            if len(params) not in SAMPLES:
                sys.exit("no sample arguments for a macro of %d parameters: %s" % (len(params), name))
            self.function_macros.append((name, params, body))
        elif body:
            self.constants.append((name, body))
        elif name in EMPTY_ALLOWED:
            self.empty.append(name)
        else:
            sys.exit("an empty #define the probe cannot check: " + name)


PRELUDE = r'''// Generated by generate_constants_probe.py from platform/include/kelpie/win32_api.h;
// do not edit. Checks every declaration of our Win32 header against the real
// Windows headers: constants, helper macros on sample arguments, the sizes and
// signedness of the scalar types, and the structures' layouts.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>

// windowsx.h first, so that the mouse coordinate macros compared are the
// real ones rather than the ones <kelpie/win32.h> supplies.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <windowsx.h>
#include <kelpie/win32.h>

// The helper macros are compared on hostile samples (negative values into
// unsigned colour fields), which both sides narrow the same way on purpose.
#pragma GCC diagnostic ignored "-Woverflow"

namespace {

int checked = 0;
int failed = 0;

// How many declarations of each kind the probe checks.
struct Kind {
    const char* name;
    int found;
};
Kind constants = {"constants", 0};
Kind macros = {"macros", 0};
Kind types = {"types", 0};
Kind structures = {"structures", 0};
Kind* const kinds[] = {&constants, &macros, &types, &structures};

// Each argument is KIND=LEAST; false (with a line) for a count below its
// least or an argument that names no kind.
bool FoundAtLeast(int argc, char** argv) {
    bool ok = true;
    for (int i = 1; i < argc; ++i) {
        const char* equals = std::strchr(argv[i], '=');
        Kind* kind = nullptr;
        for (Kind* k : kinds) {
            if (equals != nullptr && std::strncmp(argv[i], k->name, equals - argv[i]) == 0 &&
                std::strlen(k->name) == static_cast<size_t>(equals - argv[i]))
                kind = k;
        }
        if (kind == nullptr) {
            std::printf("not an argument of the probe: %s\n", argv[i]);
            ok = false;
            continue;
        }
        const int least = std::atoi(equals + 1);
        if (kind->found < least) {
            std::printf("%d %s checked, fewer than the %d of the header: declarations were lost\n",
                        kind->found, kind->name, least);
            ok = false;
        }
    }
    return ok;
}

template <typename T>
long long Value(T value) {
    if constexpr (std::is_pointer_v<T>)
        return static_cast<long long>(reinterpret_cast<intptr_t>(value));
    else
        return static_cast<long long>(value);
}

void Compare(const char* name, long long ours, long long windows) {
    ++checked;
    if (ours != windows) {
        std::printf("%s: ours %lld, Windows %lld\n", name, ours, windows);
        ++failed;
    }
}

[[maybe_unused]] void Missing(const char* name) {
    std::printf("%s: not in the Windows headers\n", name);
    ++failed;
}

}  // namespace

// Our declarations of the types, as our header makes them.
namespace ours {
'''


def emit(header):
    out = [PRELUDE]
    out.extend(header.type_lines)
    out.append("}  // namespace ours\n")
    for name, params, body in header.function_macros:
        out.append("#define OURS_%s(%s) %s" % (name, ", ".join(params), body))
    out.append("\nint main(int argc, char** argv) {")
    for name in header.empty:
        out.append("#ifndef %s\n    Missing(\"%s\");\n#endif" % (name, name))
    for name, expression in header.constants:
        out.append("    ++constants.found;")
        if name in ABSENT_ON_WINDOWS:
            out.append("#ifdef %s\n    Compare(\"%s\", Value(%s), Value(%s));\n#endif"
                       % (name, name, expression, name))
            continue
        out.append("#ifdef %s\n    Compare(\"%s\", Value(%s), Value(%s));\n#else\n    Missing(\"%s\");\n#endif"
                   % (name, name, expression, name, name))
    for name, params, _ in header.function_macros:
        out.append("    ++macros.found;")
        for sample in SAMPLES[len(params)]:
            args = sample if isinstance(sample, str) else ", ".join(sample)
            out.append("    Compare(\"%s(%s)\", Value(OURS_%s(%s)), Value(%s(%s)));"
                       % (name, args, name, args, name, args))
    for name in header.scalars:
        out.append("    ++types.found;")
        out.append("    Compare(\"sizeof %s\", sizeof(ours::%s), sizeof(::%s));" % (name, name, name))
        out.append("    Compare(\"signed %s\", std::is_signed_v<ours::%s>, std::is_signed_v<::%s>);"
                   % (name, name, name))
    for name, fields in header.structs:
        out.append("    ++structures.found;")
        out.append("    Compare(\"sizeof %s\", sizeof(ours::%s), sizeof(::%s));" % (name, name, name))
        out.append("    Compare(\"alignof %s\", alignof(ours::%s), alignof(::%s));" % (name, name, name))
        for field in fields:
            out.append("    Compare(\"offsetof %s.%s\", offsetof(ours::%s, %s), offsetof(::%s, %s));"
                       % (name, field, name, field, name, field))
    out.append("    std::printf(\"%d of %d declarations agree\\n\", checked - failed, checked);")
    out.append("    for (const Kind* kind : kinds)")
    out.append("        std::printf(\"%s: %d\\n\", kind->name, kind->found);")
    out.append("    const bool complete = FoundAtLeast(argc, argv);")
    out.append("    return failed == 0 && complete ? 0 : 1;\n}")
    return "\n".join(out) + "\n"


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: generate_constants_probe.py OUR_HEADER OUTPUT.cpp")
    with open(sys.argv[1], encoding="utf-8") as source:
        header = Header(source.read())
    text = emit(header)
    with open(sys.argv[2], "w", encoding="utf-8") as target:
        target.write(text)


if __name__ == "__main__":
    main()
