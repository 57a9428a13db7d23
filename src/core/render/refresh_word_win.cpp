// Microsoft Word driven over COM automation (late-bound, by member name),
// for the field refresh. Built on Windows only.
#ifdef _WIN32

#include <windows.h>
#include <oleauto.h>
#include <tlhelp32.h>

#include <cstdio>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/render/refresh.hpp"

namespace corvane::core::render::docx {

namespace {

// Runs one Word instance for the refresh worker, turning each session step into late-bound COM
// calls. The launcher builds a session, whose constructor enters a COM apartment, starts Word and
// notes its process id; the worker then hides, opens, updates, saves, closes and quits. Those
// calls go through one invoke routine, which turns a failed HRESULT into an exception. The
// apartment is single-threaded, so a session must be made, used and destroyed on one thread;
// kill() alone may come from another, as it touches nothing but the process id. Text arrives as
// UTF-8 and is converted by length.
std::wstring widen(const std::string& utf8) {
    if (utf8.empty()) return {};
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

// The text is cut to fit the buffer, never overrun. It reads like "a Word call failed
// (0x80020009)".
[[noreturn]] void fail(const char* what, HRESULT hr) {
    char text[160];
    std::snprintf(text, sizeof text, "%s failed (0x%08lX)", what, static_cast<unsigned long>(hr));
    throw std::runtime_error(text);
}

// An owned VARIANT.
struct Variant {
    VARIANT v;
    Variant() { VariantInit(&v); }
    // Clearing frees a string or releases an object held in v. Copying is deleted because two
    // copies would release the same thing twice.
    ~Variant() { VariantClear(&v); }
    Variant(const Variant&) = delete;
    Variant& operator=(const Variant&) = delete;
    // The pointer is borrowed: it lasts as long as this Variant, so whoever keeps it must add a
    // reference first.
    IDispatch* dispatch() const {
        if (v.vt != VT_DISPATCH || !v.pdispVal) throw std::runtime_error("Word returned no object");
        return v.pdispVal;
    }
};

VARIANT arg_bool(bool b) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BOOL;
    // Automation's true is -1, not 1, hence the named constants.
    v.boolVal = b ? VARIANT_TRUE : VARIANT_FALSE;
    return v;
}
VARIANT arg_int(int i) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = i;
    return v;
}

// An owned IDispatch pointer with calls by member name. Arguments are
// given in their natural order.
class Object {
public:
    Object() = default;
    // With add_ref the caller keeps its own reference; without it, this object takes over one
    // already counted, as CoCreateInstance returns.
    explicit Object(IDispatch* p, bool add_ref = true) : p_(p) {
        if (p_ && add_ref) p_->AddRef();
    }
    ~Object() { reset(); }
    // The source is emptied so that the one reference is released once.
    Object(Object&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    Object& operator=(Object&& o) noexcept {
        if (this != &o) {
            reset();
            p_ = o.p_;
            o.p_ = nullptr;
        }
        return *this;
    }
    void reset() {
        if (p_) p_->Release();
        p_ = nullptr;
    }
    explicit operator bool() const { return p_ != nullptr; }

    // Looks the name up on every call, then invokes it. COM wants the arguments last first: of the
    // four given to Open, the path comes first in args and lands at index 3. The caller must not
    // clear or reuse what it passed in.
    void invoke(const wchar_t* name, WORD flags, std::vector<VARIANT> args, Variant* result) const {
        // The arguments are owned here from now on, and cleared on every path.
        std::vector<VARIANT> reversed(args.rbegin(), args.rend());
        auto clear = [&] {
            for (VARIANT& a : reversed) VariantClear(&a);
        };
        if (!p_) {
            clear();
            throw std::runtime_error("no Word object");
        }
        DISPID id = 0;
        LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
        HRESULT hr = p_->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
        if (FAILED(hr)) {
            clear();
            fail("GetIDsOfNames", hr);
        }
        DISPPARAMS params{};
        params.cArgs = static_cast<UINT>(reversed.size());
        params.rgvarg = reversed.empty() ? nullptr : reversed.data();
        DISPID put = DISPID_PROPERTYPUT;
        // A property put has to label its value with DISPID_PROPERTYPUT as a named argument; COM
        // rejects the call otherwise.
        if (flags & DISPATCH_PROPERTYPUT) {
            params.cNamedArgs = 1;
            params.rgdispidNamedArgs = &put;
        }
        EXCEPINFO info{};
        hr = p_->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, result ? &result->v : nullptr, &info,
                        nullptr);
        // Arguments and error strings are freed before the result is tested, because fail() throws
        // and nothing after it would run.
        clear();
        if (info.bstrSource) SysFreeString(info.bstrSource);
        if (info.bstrDescription) SysFreeString(info.bstrDescription);
        if (info.bstrHelpFile) SysFreeString(info.bstrHelpFile);
        if (FAILED(hr)) fail("a Word call", hr);
    }
    void call(const wchar_t* name, std::vector<VARIANT> args = {}) const {
        Variant ignored;
        invoke(name, DISPATCH_METHOD, std::move(args), &ignored);
    }
    Object get(const wchar_t* name, std::vector<VARIANT> args = {}) const {
        Variant r;
        // Both flags are set because a late-bound member such as Item may be exposed as a method
        // or as a property with arguments. The returned Object adds its own reference before r is
        // cleared.
        invoke(name, DISPATCH_PROPERTYGET | DISPATCH_METHOD, std::move(args), &r);
        return Object(r.dispatch());
    }
    int get_int(const wchar_t* name) const {
        Variant r;
        invoke(name, DISPATCH_PROPERTYGET, {}, &r);
        Variant i;
        // The count may come back in another numeric type, so it is converted into a second
        // Variant; a value that does not convert throws.
        HRESULT hr = VariantChangeType(&i.v, &r.v, 0, VT_I4);
        if (FAILED(hr)) fail("a Word count", hr);
        return i.v.lVal;
    }
    void put(const wchar_t* name, VARIANT value) const { invoke(name, DISPATCH_PROPERTYPUT, {value}, nullptr); }

private:
    IDispatch* p_ = nullptr;
};

VARIANT arg_text(const std::string& utf8) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    std::wstring w = widen(utf8);
    // The string is owned by the returned VARIANT, and invoke() frees it once it is passed as an
    // argument.
    v.bstrVal = SysAllocStringLen(w.data(), static_cast<UINT>(w.size()));
    return v;
}

std::set<DWORD> word_processes() {
    std::set<DWORD> out;
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snap == INVALID_HANDLE_VALUE) return out;
    PROCESSENTRY32W entry{};
    // Process32FirstW fails unless the size is set beforehand.
    entry.dwSize = sizeof entry;
    for (BOOL ok = Process32FirstW(snap, &entry); ok; ok = Process32NextW(snap, &entry))
        if (lstrcmpiW(entry.szExeFile, L"WINWORD.EXE") == 0) out.insert(entry.th32ProcessID);
    CloseHandle(snap);
    return out;
}

class ComWord final : public WordSession {
public:
    ComWord() {
        CLSID clsid;
        HRESULT hr = CLSIDFromProgID(L"Word.Application", &clsid);
        if (FAILED(hr)) fail("Word is not installed: CLSIDFromProgID", hr);
        // Taken before Word starts, so that the difference shows the new process: with 400 before
        // and 400 and 912 after, pid_ becomes 912. When no new one is seen, pid_ stays 0 and
        // kill() does nothing.
        const std::set<DWORD> before = word_processes();
        IDispatch* app = nullptr;
        hr = CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch, reinterpret_cast<void**>(&app));
        if (FAILED(hr)) fail("CoCreateInstance(Word.Application)", hr);
        app_ = Object(app, false);
        // The Word process this call started, so that it can be ended if it
        // stops answering.
        for (DWORD pid : word_processes())
            if (!before.count(pid)) {
                std::lock_guard lock(pid_mutex_);
                pid_ = pid;
            }
    }
    // Releases the references but does not quit Word; quit() must have been called before. Both go
    // while the apartment is still open.
    ~ComWord() override {
        document_.reset();
        app_.reset();
    }

    // Nobody can answer a prompt from a hidden window, and the pending call would block until the
    // time limit.
    void hide() override {
        app_.put(L"Visible", arg_bool(false));
        app_.put(L"DisplayAlerts", arg_int(0));
    }
    void open(const std::string& absolute_path) override {
        Object documents = app_.get(L"Documents");
        Variant r;
        // Open(FileName, ConfirmConversions, ReadOnly, AddToRecentFiles)
        documents.invoke(L"Open", DISPATCH_METHOD,
                         {arg_text(absolute_path), arg_bool(false), arg_bool(false), arg_bool(false)}, &r);
        // Takes its own reference, since r lets go of the document on return.
        document_ = Object(r.dispatch());
    }
    void repaginate() override { document_.call(L"Repaginate"); }
    void update_fields() override { document_.get(L"Fields").call(L"Update"); }
    int list_count(WordLists lists) override { return collection(lists).get_int(L"Count"); }
    void update_list(WordLists lists, int index) override {
        collection(lists).get(L"Item", {arg_int(index)}).call(L"Update");
    }
    int section_count() override { return document_.get(L"Sections").get_int(L"Count"); }
    // Failing to reach the header or footer becomes RunningTextUnreachable, which ends the whole
    // refresh. The update stands outside the try block, so its failure stays an ordinary error and
    // the caller goes on to the next one.
    void update_running_fields(int section, bool footer) override {
        Object running;
        try {
            Object s = document_.get(L"Sections").get(L"Item", {arg_int(section)});
            running = s.get(footer ? L"Footers" : L"Headers").get(L"Item", {arg_int(1)});
        } catch (const std::exception& e) {
            throw RunningTextUnreachable(e.what());
        }
        running.get(L"Range").get(L"Fields").call(L"Update");
    }
    void save() override { document_.call(L"Save"); }
    void save_as(const std::string& path) override { document_.call(L"SaveAs2", {arg_text(path)}); }
    // The document is moved out first, so document_ is empty even when Close throws, and a second
    // close() fails with "no Word object" instead of reaching Word. False means changes are
    // dropped, so saving must come before.
    void close() override {
        Object doc = std::move(document_);
        doc.call(L"Close", {arg_bool(false)});
    }
    void quit() override { app_.call(L"Quit"); }
    // Leaves app_ and document_ alone, as they belong to the worker's apartment. It does not wait
    // for the process to end; the worker's pending call then fails and the worker cleans up.
    void kill() override {
        DWORD pid = 0;
        {
            std::lock_guard lock(pid_mutex_);
            pid = pid_;
        }
        if (!pid) return;
        if (HANDLE h = OpenProcess(PROCESS_TERMINATE, FALSE, pid)) {
            TerminateProcess(h, 1);
            CloseHandle(h);
        }
    }

private:
    Object collection(WordLists lists) const {
        // Fetched afresh on each call. The figures collection also covers the lists of table
        // captions.
        return document_.get(lists == WordLists::contents ? L"TablesOfContents" : L"TablesOfFigures");
    }
    // COM for this thread, for the life of the session (declared first, so
    // it ends after the objects below are released).
    struct ComApartment {
        // Fails when the thread already runs COM in another mode. A throw here skips the
        // destructor, so CoUninitialize is paired with a successful start only.
        ComApartment() {
            HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
            if (FAILED(hr)) fail("CoInitializeEx", hr);
        }
        ~ComApartment() { CoUninitialize(); }
    } apartment_;
    Object app_;
    Object document_;
    std::mutex pid_mutex_;
    DWORD pid_ = 0;
};

class ComLauncher final : public WordLauncher {
public:
    // Runs on the calling thread, which thereby becomes the session's COM thread.
    std::unique_ptr<WordSession> start() override { return std::make_unique<ComWord>(); }
};

}  // namespace

// Not null even where Word is not installed; that shows when start() throws, and the refresh then
// falls back to writing the lists in.
std::shared_ptr<WordLauncher> system_word() { return std::make_shared<ComLauncher>(); }

}  // namespace corvane::core::render::docx

#endif  // _WIN32
