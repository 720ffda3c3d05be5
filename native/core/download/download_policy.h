#pragma once
// Which downloads the window takes. A store page's files are saved in the download folder (the
// window shows each one, and no name ever replaces a file there); another site's file goes to
// the user's browser as its navigation would; a frame of another site, or a data: address with
// no user action behind it, writes nothing. The caller acts on the decision.

#include <string>
#include <string_view>

namespace velmora::download {

// The built-in PDF viewer saves the document it shows through a blob of its own origin.
inline constexpr std::string_view PDF_VIEWER_BLOB = "blob:webkit-pdfjs-viewer://pdfjs/";

enum class Decision {
    save,     // into the download folder, under an unused safe name
    ask,      // in a file chooser, with the safe name proposed
    hand_off, // to the system's default handler (the browser)
    refuse,   // nothing is written and nothing opens
};

enum class Started {
    by_page,       // a page's link, navigation or response
    by_link_menu,  // the context menu's item for a link ("Save Link As", "Download Linked File")
    by_image_menu, // the context menu's "Save Image As"
};

struct Request {
    std::string_view url; // what is downloaded
    Started started = Started::by_page;
    // By a page: the navigation came from the user's click or key, not a script on its own.
    bool user_gesture = false;
    // By a page: a frame's navigation rather than the top-level document's.
    bool in_frame = false;
    // By a page: the address of the document that started it (the request's referrer), or
    // empty when unknown.
    std::string_view initiator = {};
};

Decision decide(const Request& request);

// The name a download is saved under, before it is made safe: the one the engine suggests
// (`suggested`), except for the PDF viewer's Save, whose blob is called "document.pdf" whatever
// the PDF: that one takes the name of the document the window shows, the one its answer gave
// (`shown_suggested`) or else the last segment of its address (`shown_url`).
std::string suggested_name(std::string_view url, std::string_view suggested,
                           std::string_view shown_url, std::string_view shown_suggested);

} // namespace velmora::download
