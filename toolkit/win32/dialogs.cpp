#include "toolkit/dialogs.h"

#include "toolkit/win32/win32_support.h"

#include <commdlg.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace rivure {

namespace {

// "description|mask|..." with every "|" a terminator, and one more at the end.
std::wstring filterList(const std::string& filter) {
    std::wstring list = win32::wide(filter);
    for (wchar_t& c : list)
        if (c == L'|')
            c = L'\0';
    list.push_back(L'\0');
    list.push_back(L'\0');
    return list;
}

// comdlg32 and the libraries it pulls in (the shell's) are loaded with the
// first file dialog, not at every start.
using FileDialogFunction = BOOL(WINAPI*)(LPOPENFILENAMEW);

FileDialogFunction fileDialogFunction(bool save) {
    static HMODULE library = [] {
        HMODULE loaded = LoadLibraryExW(L"comdlg32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        return loaded ? loaded : LoadLibraryW(L"comdlg32.dll");
    }();
    FARPROC function =
        library ? GetProcAddress(library, save ? "GetSaveFileNameW" : "GetOpenFileNameW") : nullptr;
    if (!function)
        throw std::runtime_error("Cannot open the file dialog: comdlg32.dll is not usable");
    return reinterpret_cast<FileDialogFunction>(reinterpret_cast<void*>(function));
}

bool hasExtension(const std::wstring& name) {
    const std::size_t start = name.find_last_of(L"\\/:");
    return name.find(L'.', start == std::wstring::npos ? 0 : start + 1) != std::wstring::npos;
}

} // namespace

TFileName TFileName::FromText(const std::string& text) {
    std::string ansi;
    if (win32::toAnsi(win32::wide(text), ansi))
        return TFileName(ansi);
    // "?" is in no file's name.
    std::string unnamed;
    for (const wchar_t c : win32::wide(text)) {
        std::string one;
        unnamed += win32::toAnsi(std::wstring(1, c), one) ? one : std::string("?");
    }
    return TFileName(unnamed);
}

std::string TFileName::Text() const {
    return win32::utf8(win32::fromAnsi(bytes_));
}

// The dialog is given no default extension: it would append the selected
// filter's extension instead. A name typed without one gets DefaultExt here,
// whatever filter is selected.
bool TFileDialog::run(bool save) {
    const std::wstring title = win32::wide(title_);
    const std::wstring filter = filter_.empty() ? std::wstring() : filterList(filter_);
    // The directory goes into the file name as a path ending in a backslash,
    // with no initial directory: Windows 7 and later honour a path there,
    // while an initial directory equal to the first this program ever gave
    // is replaced by the folder last used.
    std::wstring directory = win32::fromAnsi(initialDir_.Bytes());
    if (!directory.empty() && directory.back() != L'\\' && directory.back() != L'/')
        directory += L'\\';
    // Room for the longest path the wide functions take.
    std::vector<wchar_t> file(32768, L'\0');
    directory.copy(file.data(), std::min(directory.size(), file.size() - 1));
    for (;;) {
        OPENFILENAMEW dialog{};
        dialog.lStructSize = sizeof dialog;
        dialog.lpstrFilter = filter.empty() ? nullptr : filter.c_str();
        dialog.nFilterIndex = 1;
        dialog.lpstrFile = file.data();
        dialog.nMaxFile = static_cast<DWORD>(file.size());
        dialog.lpstrTitle = title.empty() ? nullptr : title.c_str();
        dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_NOCHANGEDIR;
        const FileDialogFunction runDialog = fileDialogFunction(save);
        BOOL chosen = FALSE;
        win32::runModal([&](HWND owner) {
            dialog.hwndOwner = owner;
            chosen = runDialog(&dialog);
        });
        if (!chosen)
            return false;
        std::wstring name = file.data();
        if (!defaultExt_.empty() && !hasExtension(name))
            name += L"." + win32::wide(defaultExt_);
        // The file functions below take ANSI names: a name the code page
        // cannot hold would open another file or none.
        std::string ansi;
        if (win32::toAnsi(name, ansi)) {
            fileName_ = TFileName(std::move(ansi));
            return true;
        }
        win32::messageBox(L"The name " + name +
                              L" holds characters that this program cannot use in a file "
                              L"name on this system. Please choose a name without them.",
                          title.empty() ? std::wstring(L"RIVUre") : title, MB_OK | MB_ICONWARNING);
    }
}

} // namespace rivure
