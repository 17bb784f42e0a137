/*
 * Loads libcurl at run time and fills a table of function pointers that the mail code calls
 * through. Loading, symbol lookup and the library's global set-up happen together inside the first
 * call of curlLibrary, so a caller receives either a complete table or an SmtpError.
 */
#include "monitor/notify/mail/CurlLibrary.h"

#include <dlfcn.h>

#include <string>

#include "monitor/notify/mail/SmtpClient.h"

namespace qmv::monitor {

namespace {

// The runtime library of the libcurl the build compiled against.
constexpr const char kLibraryFile[] = "libcurl.so.4";

// The slot's declared type supplies the signature, because dlsym returns an untyped pointer. The
// name therefore has to match the slot it fills: a mismatch would compile and fail only when
// called.
template <typename Function>
void resolve(void* library, Function& slot, const char* name) {
    slot = reinterpret_cast<Function>(dlsym(library, name));
    if (slot == nullptr) {
        throw SmtpError(std::string("The mail library ") + kLibraryFile + " has no " + name + ".");
    }
}

CurlLibrary open() {
    // RTLD_NOW binds the library's undefined functions here, so a load problem shows up as an
    // error at this point and not in the middle of a mail.
    void* library = dlopen(kLibraryFile, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        throw SmtpError(std::string("The mail library could not be loaded: ") + dlerror());
    }
    CurlLibrary curl{};
    resolve(library, curl.globalInit, "curl_global_init");
    resolve(library, curl.easyInit, "curl_easy_init");
    resolve(library, curl.easySetopt, "curl_easy_setopt");
    resolve(library, curl.easyPerform, "curl_easy_perform");
    resolve(library, curl.easyCleanup, "curl_easy_cleanup");
    resolve(library, curl.easyStrerror, "curl_easy_strerror");
    resolve(library, curl.slistAppend, "curl_slist_append");
    resolve(library, curl.slistFreeAll, "curl_slist_free_all");
    resolve(library, curl.easyGetinfo, "curl_easy_getinfo");
    resolve(library, curl.multiInit, "curl_multi_init");
    resolve(library, curl.multiCleanup, "curl_multi_cleanup");
    resolve(library, curl.multiAddHandle, "curl_multi_add_handle");
    resolve(library, curl.multiRemoveHandle, "curl_multi_remove_handle");
    resolve(library, curl.multiPerform, "curl_multi_perform");
    resolve(library, curl.multiPoll, "curl_multi_poll");
    resolve(library, curl.multiWakeup, "curl_multi_wakeup");
    resolve(library, curl.multiInfoRead, "curl_multi_info_read");
    // The library wants one global set-up before the first handle.
    curl.globalInit(CURL_GLOBAL_DEFAULT);
    return curl;
}

}  // namespace

const CurlLibrary& curlLibrary() {
    // Initialisation of a local static is thread-safe and runs once. If open throws, the static
    // stays uninitialised and the next call tries again.
    static const CurlLibrary curl = open();
    return curl;
}

}  // namespace qmv::monitor
