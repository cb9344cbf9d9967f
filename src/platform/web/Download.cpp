#include "platform/web/Download.h"

#include <emscripten.h>

// A link to the bytes as a blob, followed and let go: the blob's address is freed once the
// browser has begun to save it. The bytes are copied out of the game's memory first.
EM_JS(void, lh_js_download_file, (const char* namePtr, const char* bytesPtr, int length), {
    const bytes = HEAPU8.slice(bytesPtr, bytesPtr + length);
    const url = URL.createObjectURL(new Blob([bytes]));
    const link = document.createElement('a');
    link.href = url;
    link.download = UTF8ToString(namePtr);
    link.rel = 'noopener';
    document.body.appendChild(link);
    link.click();
    link.remove();
    const revoke = function() {
        URL.revokeObjectURL(url);
    };
    setTimeout(revoke, 1000);
});

namespace lh::browser {

void downloadFile(const std::string& name, std::string_view bytes) {
    lh_js_download_file(name.c_str(), bytes.data(), static_cast<int>(bytes.size()));
}

}  // namespace lh::browser
