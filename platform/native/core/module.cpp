// The program's module, its (absent) resources, the system icons and
// cursors, window classes and the common controls.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <new>

#include "platform/native/core/state.h"

namespace brindle::platform::native {
namespace {

// The program's one module; the address a Windows program's image is
// traditionally loaded at.
HMODULE ProgramModule() {
    return AsHandle<HMODULE>(0x00400000);
}

bool SameName(const char* a, const char* b) {
    for (; *a != '\0' && *b != '\0'; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) !=
            std::tolower(static_cast<unsigned char>(*b)))
            return false;
    return *a == *b;
}

// A hash of a class name that ignores case (FNV-1a of the lower-case bytes).
size_t NameHash(const char* name) {
    uint64_t hash = 14695981039346656037u;
    for (; *name != '\0'; ++name) {
        hash ^= static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(*name)));
        hash *= 1099511628211u;
    }
    return static_cast<size_t>(hash);
}

bool Serves(const WindowClass& window_class, HINSTANCE instance) {
    return window_class.instance == instance || (window_class.style & CS_GLOBALCLASS) != 0;
}

// "name" and "name.exe" both name the program.
bool NamesProgram(const char* name) {
    const char* program = program_invocation_short_name;
    if (SameName(name, program))
        return true;
    const size_t length = std::strlen(name);
    if (length > 4 && SameName(name + length - 4, ".exe")) {
        std::string base(name, length - 4);
        return SameName(base.c_str(), program);
    }
    return false;
}

// What Windows refuses of a class: extra bytes past 4096 (87), a name
// longer than an atom's 255 characters (122).
constexpr int kMaxExtraBytes = 4096;
constexpr size_t kMaxClassName = 255;
constexpr ATOM kFirstClassAtom = 0xC000;

bool ValidClass(const WNDCLASSEXA* wcx) {
    if (wcx == nullptr || wcx->cbSize != sizeof(WNDCLASSEXA) || wcx->lpszClassName == nullptr ||
        IS_INTRESOURCE(wcx->lpszClassName) || wcx->lpszClassName[0] == '\0' ||
        wcx->cbWndExtra < 0 || wcx->cbClsExtra < 0 || wcx->cbWndExtra > kMaxExtraBytes ||
        wcx->cbClsExtra > kMaxExtraBytes) {
        SetError(ERROR_INVALID_PARAMETER);
        return false;
    }
    if (strnlen(wcx->lpszClassName, kMaxClassName + 1) > kMaxClassName) {
        SetError(ERROR_INSUFFICIENT_BUFFER);
        return false;
    }
    return true;
}

// A class atom no live class has; 0 (error 8) when all 16,384 are taken.
ATOM TakeAtomLocked(State& state) {
    const size_t count = state.atoms_in_use.size();
    for (size_t tried = 0; tried < count; ++tried) {
        const size_t slot = (state.next_atom - kFirstClassAtom + tried) % count;
        if (!state.atoms_in_use[slot]) {
            state.atoms_in_use[slot] = true;
            state.next_atom = static_cast<ATOM>(kFirstClassAtom + (slot + 1) % count);
            return static_cast<ATOM>(kFirstClassAtom + slot);
        }
    }
    SetError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
}

void ReleaseAtomLocked(State& state, ATOM atom) {
    if (atom >= kFirstClassAtom)
        state.atoms_in_use[atom - kFirstClassAtom] = false;
}

void EraseNameLocked(State& state, const WindowClass* window_class) {
    auto [first, last] = state.classes_by_name.equal_range(NameHash(window_class->name.c_str()));
    for (auto it = first; it != last; ++it)
        if (it->second == window_class) {
            state.classes_by_name.erase(it);
            return;
        }
}

HINSTANCE Normalized(HINSTANCE instance) {
    return instance == nullptr ? ProgramModule() : instance;
}

// System icons and cursors come from no module (hInstance null) and are
// named by their MAKEINTRESOURCE ids.
HANDLE LoadStock(HINSTANCE instance, LPCSTR name,
                 const std::vector<std::pair<WORD, uintptr_t>>& stock) {
    if (instance != nullptr) {
        // The program carries no resources.
        SetError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return nullptr;
    }
    if (IS_INTRESOURCE(name)) {
        const auto id = static_cast<WORD>(reinterpret_cast<uintptr_t>(name));
        for (const auto& [stock_id, handle] : stock)
            if (stock_id == id)
                return AsHandle<HANDLE>(handle);
    }
    SetError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
}

}  // namespace

WindowClass* FindClassLocked(LPCSTR name, HINSTANCE instance) {
    State& state = GetState();
    instance = Normalized(instance);
    if (IS_INTRESOURCE(name)) {
        for (auto& window_class : state.classes)
            if (window_class->atom == reinterpret_cast<uintptr_t>(name) &&
                Serves(*window_class, instance))
                return window_class.get();
        return nullptr;
    }
    // The first registered of the classes that serve the instance.
    WindowClass* found = nullptr;
    auto [first, last] = state.classes_by_name.equal_range(NameHash(name));
    for (auto it = first; it != last; ++it) {
        WindowClass* candidate = it->second;
        if (SameName(candidate->name.c_str(), name) && Serves(*candidate, instance) &&
            (found == nullptr || candidate->order < found->order))
            found = candidate;
    }
    return found;
}

}  // namespace brindle::platform::native

using namespace brindle::platform::native;

extern "C" {

HMODULE WINAPI GetModuleHandleA(LPCSTR lpModuleName) {
    if (lpModuleName == nullptr || NamesProgram(lpModuleName))
        return ProgramModule();
    SetError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

HICON WINAPI LoadIconA(HINSTANCE hInstance, LPCSTR lpIconName) {
    State& state = GetState();
    std::lock_guard<std::mutex> lock(state.mutex);
    return static_cast<HICON>(LoadStock(hInstance, lpIconName, state.stock_icons));
}

HCURSOR WINAPI LoadCursorA(HINSTANCE hInstance, LPCSTR lpCursorName) {
    State& state = GetState();
    std::lock_guard<std::mutex> lock(state.mutex);
    return static_cast<HCURSOR>(LoadStock(hInstance, lpCursorName, state.stock_cursors));
}

ATOM WINAPI RegisterClassExA(const WNDCLASSEXA* lpwcx) {
    if (TakeFault(Call::kRegisterClassExA))
        return 0;
    if (!ValidClass(lpwcx))
        return 0;
    State& state = GetState();
    ATOM atom = 0;
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        if (FindClassLocked(lpwcx->lpszClassName, lpwcx->hInstance) != nullptr) {
            SetError(ERROR_CLASS_ALREADY_EXISTS);
            return 0;
        }
        std::unique_ptr<WindowClass> window_class;
        try {
            window_class = std::make_unique<WindowClass>();
            window_class->name = lpwcx->lpszClassName;
            ReserveOneMore(state.classes);
            state.classes_by_name.emplace(NameHash(lpwcx->lpszClassName), window_class.get());
        } catch (const std::bad_alloc&) {
            SetError(ERROR_NOT_ENOUGH_MEMORY);
            return 0;
        }
        if ((atom = TakeAtomLocked(state)) == 0) {
            EraseNameLocked(state, window_class.get());
            return 0;
        }
        window_class->order = state.next_class_order++;
        window_class->atom = atom;
        window_class->style = lpwcx->style;
        window_class->procedure = lpwcx->lpfnWndProc;
        window_class->extra_bytes = lpwcx->cbWndExtra;
        window_class->instance = Normalized(lpwcx->hInstance);
        window_class->icon = lpwcx->hIcon;
        window_class->small_icon = lpwcx->hIconSm;
        window_class->cursor = lpwcx->hCursor;
        window_class->background = lpwcx->hbrBackground;
        state.classes.push_back(std::move(window_class));
    }
    Notify(Call::kRegisterClassExA);
    return atom;
}

BOOL WINAPI UnregisterClassA(LPCSTR lpClassName, HINSTANCE hInstance) {
    State& state = GetState();
    std::lock_guard<std::mutex> lock(state.mutex);
    WindowClass* window_class =
        lpClassName == nullptr ? nullptr : FindClassLocked(lpClassName, hInstance);
    if (window_class == nullptr) {
        SetError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    if (window_class->windows > 0) {
        SetError(ERROR_CLASS_HAS_WINDOWS);
        return FALSE;
    }
    ReleaseAtomLocked(state, window_class->atom);
    state.handles.Remove(window_class->class_dc);  // its windows are gone
    EraseNameLocked(state, window_class);
    // Order does not matter here (lookups go by name or atom): the last
    // class takes the freed place.
    auto found = std::find_if(state.classes.begin(), state.classes.end(),
                              [&](const auto& c) { return c.get() == window_class; });
    std::swap(*found, state.classes.back());
    state.classes.pop_back();
    return TRUE;
}

BOOL WINAPI InitCommonControlsEx(const INITCOMMONCONTROLSEX* picce) {
    if (TakeFault(Call::kInitCommonControlsEx))
        return FALSE;
    // There are no controls to register; the call checks what it is given.
    constexpr DWORD kKnownClasses = 0xFFFF;
    if (picce == nullptr || picce->dwSize != sizeof(INITCOMMONCONTROLSEX) ||
        (picce->dwICC & ~kKnownClasses) != 0) {
        SetError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Notify(Call::kInitCommonControlsEx);
    return TRUE;
}

DWORD WINAPI GetCurrentThreadId(void) {
    return ThisThread().id;
}

}  // extern "C"
