#include "download/download_policy.h"

#include "config/site.h"

#include <gtest/gtest.h>

namespace velmora::download {
namespace {

const std::string SITE(config::SITE);
const std::string HOST(config::SITE_HOST);

constexpr auto SAVE = Decision::save, ASK = Decision::ask, HAND_OFF = Decision::hand_off,
               REFUSE = Decision::refuse;
constexpr auto PAGE = Started::by_page, LINK_MENU = Started::by_link_menu,
               IMAGE_MENU = Started::by_image_menu;
constexpr bool GESTURE = true, NO_GESTURE = false, FRAME = true, TOP = false;

struct Case {
    const char* name;
    std::string url;
    Started started;
    bool user_gesture;
    bool in_frame;
    std::string initiator;
    Decision expected;
};

class DownloadDecision : public testing::TestWithParam<Case> {};

TEST_P(DownloadDecision, Decides) {
    const Case& c = GetParam();
    EXPECT_EQ(decide({c.url, c.started, c.user_gesture, c.in_frame, c.initiator}), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, DownloadDecision,
    testing::Values(
        // The store's own files, from its top-level document: saved, clicked or not (a form's
        // answer, a redirect to the file).
        Case{"StoreFileClicked", SITE + "/files/invoice.pdf", PAGE, GESTURE, TOP, SITE + "/", SAVE},
        Case{"StoreFileWithoutGesture", SITE + "/files/invoice.pdf", PAGE, NO_GESTURE, TOP, "",
             SAVE},
        Case{"StoreFileWithTheDefaultPort", "https://" + HOST + ":443/a.csv", PAGE, NO_GESTURE, TOP,
             "", SAVE},
        // Frames: the store's own frame, or the user's click inside one, may download a store
        // file; a frame of another site on its own may not.
        Case{"StoreFrameOnItsOwn", SITE + "/files/a.csv", PAGE, NO_GESTURE, FRAME, SITE + "/orders",
             SAVE},
        Case{"ClickInAFrame", SITE + "/files/a.csv", PAGE, GESTURE, FRAME, "https://other.test/",
             SAVE},
        Case{"ForeignFrameOnItsOwn", SITE + "/files/a.csv", PAGE, NO_GESTURE, FRAME,
             "https://other.test/ad", REFUSE},
        Case{"FrameWithoutReferrer", SITE + "/files/a.csv", PAGE, NO_GESTURE, FRAME, "", REFUSE},
        Case{"SubdomainFrameIsAnotherSite", SITE + "/files/a.csv", PAGE, NO_GESTURE, FRAME,
             "https://sub." + HOST + "/", REFUSE},
        // Another site's file: the browser's, when the user asked for it.
        Case{"OtherSiteClicked", "https://other.test/brochure.pdf", PAGE, GESTURE, FRAME,
             "https://other.test/", HAND_OFF},
        Case{"OtherSiteOnItsOwn", "https://other.test/drive-by.bin", PAGE, NO_GESTURE, FRAME,
             "https://other.test/", REFUSE},
        Case{"StoreHostOverHttpIsAnotherSite", "http://" + HOST + "/a.pdf", PAGE, GESTURE, TOP, "",
             HAND_OFF},
        // Exports: a blob carries the origin of the document that made it; a data: address
        // carries nothing.
        Case{"StoreBlob", "blob:" + SITE + "/0b5e7c1a-2f4d-4e8a-9c3b-7d6e5f4a3b2c", PAGE,
             NO_GESTURE, FRAME, "", SAVE},
        Case{"PdfViewerBlob", "blob:webkit-pdfjs-viewer://pdfjs/9a8b7c6d", PAGE, GESTURE, TOP, "",
             SAVE},
        Case{"ForeignBlob", "blob:https://other.test/0b5e7c1a", PAGE, GESTURE, FRAME, "", REFUSE},
        Case{"DataExportClicked", "data:text/csv,a%2Cb", PAGE, GESTURE, TOP, "", SAVE},
        Case{"DataWithoutGesture", "data:text/plain,ad", PAGE, NO_GESTURE, FRAME, "", REFUSE},
        Case{"FileUrl", "file:///etc/passwd", PAGE, GESTURE, TOP, "", REFUSE},
        Case{"Unparsable", "https://exa mple.test/", PAGE, GESTURE, TOP, "", REFUSE},
        // The context menu: saving asks where; another site's link goes to the browser, while
        // an image the store page shows is saved from wherever it comes.
        Case{"SaveStoreLinkAs", SITE + "/files/a.pdf", LINK_MENU, GESTURE, TOP, "", ASK},
        Case{"DownloadOtherSiteLink", "https://other.test/brochure.pdf", LINK_MENU, GESTURE, TOP,
             "", HAND_OFF},
        Case{"SaveDataLinkAs", "data:text/csv,a", LINK_MENU, GESTURE, TOP, "", ASK},
        Case{"MailtoLinkIsNoDownload", "mailto:parts@store.test", LINK_MENU, GESTURE, TOP, "",
             REFUSE},
        Case{"SaveStoreImageAs", SITE + "/img/screen.png", IMAGE_MENU, GESTURE, TOP, "", ASK},
        Case{"SaveOtherSiteImageAs", "https://cdn.other.test/screen.png", IMAGE_MENU, GESTURE, TOP,
             "", ASK}),
    [](const auto& info) { return std::string(info.param.name); });

struct NameCase {
    const char* name;
    std::string url, suggested, shown_url, shown_suggested, expected;
};

class SuggestedName : public testing::TestWithParam<NameCase> {};

TEST_P(SuggestedName, Names) {
    const NameCase& c = GetParam();
    EXPECT_EQ(suggested_name(c.url, c.suggested, c.shown_url, c.shown_suggested), c.expected);
}

const std::string VIEWER_BLOB = "blob:webkit-pdfjs-viewer://pdfjs/9a8b7c6d";

INSTANTIATE_TEST_SUITE_P(
    Downloads, SuggestedName,
    testing::Values(
        // Every download but the PDF viewer's keeps the engine's name, whatever is shown.
        NameCase{"Attachment", SITE + "/files/a", "invoice-1042.pdf", SITE + "/account/orders", "",
                 "invoice-1042.pdf"},
        NameCase{"StoreBlob", "blob:" + SITE + "/0b5e", "order.csv", SITE + "/files/x.pdf", "x.pdf",
                 "order.csv"},
        // The viewer's Save: the shown PDF's own name, from its answer or else its address.
        NameCase{"ViewerNamedByTheAnswer", VIEWER_BLOB, "document.pdf",
                 SITE + "/files/invoice-1042.pdf?inline", "Invoice 1042.pdf", "Invoice 1042.pdf"},
        NameCase{"ViewerNamedByTheAddress", VIEWER_BLOB, "document.pdf",
                 SITE + "/docs/price%20list.pdf?v=2#page=3", "", "price list.pdf"},
        // An address whose last segment is empty or opaque names nothing.
        NameCase{"ViewerOfAFolderAddress", VIEWER_BLOB, "document.pdf", SITE + "/docs/", "",
                 "document.pdf"},
        NameCase{"ViewerOfAnOpaqueAddress", VIEWER_BLOB, "document.pdf", "data:application/pdf,x",
                 "", "document.pdf"},
        NameCase{"ViewerWithNothingShown", VIEWER_BLOB, "document.pdf", "", "", "document.pdf"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace velmora::download
