/*
 * Runs one blocking HTTPS transfer at a time on curl handles kept between calls. The constructor
 * makes an easy and a multi handle; Perform resets the easy one, sets its options afresh, drives
 * it through the multi handle and sorts the result into an HttpResponse. A Transfer on Perform's
 * stack links the call to curl's callbacks: KeepBody collects or refuses data, CheckStop asks for
 * a stop, and the flags they set are read before curl's own result code.
 */
#include "engine/net/http_session.h"

#include <algorithm>

#include <curl/curl.h>

namespace Engine::Net {
namespace {

// Process-wide curl setup, held as a static in the HttpSession constructor so that it runs before
// the first handle is made.
struct GlobalCurl {
    GlobalCurl() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

// State shared by one Perform and its callbacks. The pointers borrow Perform's arguments, so it is
// valid only during that call.
struct Transfer {
    const HttpRequest* request = nullptr;
    const HttpSession::StopCheck* stopRequested = nullptr;
    std::string body;
    bool tooLarge = false;
    bool stopped = false;
};

// Checks the limit before appending, so the body never grows past it: with a limit of 65536 and
// 60000 bytes held, a chunk of 8000 is refused whole. This also covers answers whose size was not
// announced.
std::size_t KeepBody(char* data, std::size_t size, std::size_t count, void* context) {
    auto& transfer = *static_cast<Transfer*>(context);
    const std::size_t bytes = size * count;
    if (transfer.body.size() + bytes > transfer.request->maxAnswerBytes) {
        transfer.tooLarge = true;
        return 0;  // curl ends the transfer with a write error
    }
    transfer.body.append(data, bytes);
    return bytes;
}

// A nonzero return makes curl abort. `stopped` stays set once true, so Perform can tell this abort
// from a failed transfer.
int CheckStop(void* context, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto& transfer = *static_cast<Transfer*>(context);
    if (*transfer.stopRequested && (*transfer.stopRequested)()) transfer.stopped = true;
    return transfer.stopped ? 1 : 0;
}

// At least 1 ms, because curl takes 0 as "no limit" for the total time and as its own default for
// the connect time.
long Milliseconds(std::chrono::milliseconds value) { return static_cast<long>(std::max<std::int64_t>(1, value.count())); }

// Rounds down: 65536 gives "64 KiB", 1500 gives "1 KiB".
std::string KiB(std::size_t bytes) { return std::to_string(bytes / 1024) + " KiB"; }

}  // namespace

HttpSession::HttpSession() {
    static GlobalCurl global;
    easy_ = curl_easy_init();
    multi_ = curl_multi_init();
    if (!easy_ || !multi_) {
        // A half-made pair is released and both pointers are nulled, so Usable can test `easy_`
        // alone.
        if (easy_) curl_easy_cleanup(static_cast<CURL*>(easy_));
        if (multi_) curl_multi_cleanup(static_cast<CURLM*>(multi_));
        easy_ = multi_ = nullptr;
    }
}

HttpSession::~HttpSession() {
    if (easy_) curl_easy_cleanup(static_cast<CURL*>(easy_));
    if (multi_) curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

HttpResponse HttpSession::Perform(const HttpRequest& request, const StopCheck& stopRequested) {
    HttpResponse response;
    if (!Usable()) {
        response.error = "the HTTP client could not start";
        return response;
    }
    CURL* curl = static_cast<CURL*>(easy_);
    CURLM* multi = static_cast<CURLM*>(multi_);
    // Drops the previous request's options, among them pointers to that call's locals, but keeps
    // live connections for reuse.
    curl_easy_reset(curl);

    Transfer transfer;
    transfer.request = &request;
    transfer.stopRequested = &stopRequested;
    char errorText[CURL_ERROR_SIZE] = {};
    curl_slist* headers = nullptr;
    for (const auto& header : request.headers) headers = curl_slist_append(headers, header.c_str());

    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    // With maxRedirects at 0 a 302 is not followed and ends below as an HttpError.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, request.maxRedirects > 0 ? 1L : 0L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, request.maxRedirects);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!request.caFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, request.caFile.c_str());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // The connect limit is capped by the total: 5000 and 2000 ms give 2000.
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, Milliseconds(std::min(request.connectTimeout, request.totalTimeout)));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, Milliseconds(request.totalTimeout));
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxAnswerBytes));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    if (request.method == HttpRequest::Method::Post) {
        // curl does not copy this data; `request` outlives the transfer, so the pointer holds. The
        // explicit size lets the body contain zero bytes.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    } else {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    }
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, KeepBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    // curl calls the progress function only when NOPROGRESS is off.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, CheckStop);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);

    // The multi loop instead of curl_easy_perform, so a stop is seen between short socket waits even
    // while a connection is still being set up.
    CURLcode result = CURLE_OK;
    curl_multi_add_handle(multi, curl);
    for (int running = 1; running;) {
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        if (!running) {
            // The multi handle holds just this one transfer, so the DONE message carries its
            // result.
            int pending = 0;
            while (CURLMsg* message = curl_multi_info_read(multi, &pending))
                if (message->msg == CURLMSG_DONE) result = message->data.result;
            break;
        }
        if (stopRequested && stopRequested()) {
            transfer.stopped = true;
            result = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        // Returns early on socket activity; otherwise the loop comes round after 50 ms to ask for
        // a stop again.
        curl_multi_poll(multi, nullptr, 0, 50, nullptr);
    }
    // Detach before the header list is freed: curl uses the list during the transfer and does not
    // own it.
    curl_multi_remove_handle(multi, curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
    // errorText lives on this stack frame while the easy handle outlives it.
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
    curl_slist_free_all(headers);

    // The flags come first: both callbacks end the transfer with a curl error, which would
    // otherwise be reported as a TransportError.
    if (transfer.stopped) {
        response.outcome = HttpResponse::Outcome::Stopped;
        response.error = "the request was stopped";
    } else if (transfer.tooLarge || result == CURLE_FILESIZE_EXCEEDED) {
        response.outcome = HttpResponse::Outcome::TooLarge;
        response.error = "the answer is larger than " + KiB(request.maxAnswerBytes);
    } else if (result == CURLE_UNSUPPORTED_PROTOCOL || result == CURLE_URL_MALFORMAT) {
        response.outcome = HttpResponse::Outcome::Refused;
        response.error = (errorText[0] ? std::string(errorText) : curl_easy_strerror(result)) + " (only https addresses are used)";
    } else if (result != CURLE_OK) {
        response.outcome = HttpResponse::Outcome::TransportError;
        response.error = errorText[0] ? errorText : curl_easy_strerror(result);
    } else if (response.status < 200 || response.status > 299) {
        response.outcome = HttpResponse::Outcome::HttpError;
        response.error = "HTTP " + std::to_string(response.status);
    } else {
        response.outcome = HttpResponse::Outcome::Ok;
        response.body = std::move(transfer.body);
    }
    return response;
}

}  // namespace Engine::Net
