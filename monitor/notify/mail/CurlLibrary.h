// libcurl, opened when the first mail goes out rather than linked: a monitor
// that never sends one (most runs) does not carry the library and its TLS,
// LDAP, SSH and Kerberos dependencies. The library stays loaded once opened.
#pragma once

#include <curl/curl.h>

namespace qmv::monitor {

struct CurlLibrary {
    decltype(&::curl_global_init) globalInit;
    decltype(&::curl_easy_init) easyInit;
    decltype(&::curl_easy_setopt) easySetopt;
    decltype(&::curl_easy_perform) easyPerform;
    decltype(&::curl_easy_cleanup) easyCleanup;
    decltype(&::curl_easy_strerror) easyStrerror;
    decltype(&::curl_slist_append) slistAppend;
    decltype(&::curl_slist_free_all) slistFreeAll;
    decltype(&::curl_easy_getinfo) easyGetinfo;
    decltype(&::curl_multi_init) multiInit;
    decltype(&::curl_multi_cleanup) multiCleanup;
    decltype(&::curl_multi_add_handle) multiAddHandle;
    decltype(&::curl_multi_remove_handle) multiRemoveHandle;
    decltype(&::curl_multi_perform) multiPerform;
    decltype(&::curl_multi_poll) multiPoll;
    decltype(&::curl_multi_wakeup) multiWakeup;
    decltype(&::curl_multi_info_read) multiInfoRead;
};

// The library, opened and initialised on the first call; throws SmtpError
// naming the reason when it cannot be opened.
const CurlLibrary& curlLibrary();

}  // namespace qmv::monitor
