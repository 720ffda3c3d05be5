/*
 * Checks DownloadList, the list of downloads that is loaded from and saved to one JSON file in a
 * directory. The tests add, end and remove records, save, and load a second list from the same
 * directory to stand for a restart. Others write the file by hand to see what loading makes of
 * damaged content, or read its bytes and mode after a save. The fixture holds the directory that
 * both sides share, and changes reach the file when save() is called.
 */
#include "storage/download_list.h"

#include "../support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <sys/stat.h>

namespace velmora {

// GoogleTest finds this by the namespace of its argument, so it has to stand in the record's own
// namespace and not in the unnamed one below. It makes a failed comparison show the fields, with
// the outcome as its number.
void PrintTo(const DownloadRecord& r, std::ostream* out) {
    *out << "{" << r.id << ", " << r.name << ", " << r.path << ", " << r.started << ", "
         << static_cast<int>(r.outcome) << ", " << r.size << ", " << r.error << "}";
}

namespace {

class DownloadListTest : public testing::Test {
protected:
    // Returns the raw text, so that tests can check what was written apart from how load() reads
    // it. A file that can't be opened gives an empty string.
    std::string file_text() const {
        std::ifstream in(dir_ / DOWNLOADS_FILE);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The stream is a temporary: it is flushed and closed at the end of the statement, before a
    // test goes on to load the file. Earlier content is replaced.
    void write(const std::string& text) const { std::ofstream(dir_ / DOWNLOADS_FILE) << text; }

    // GoogleTest builds a new fixture object for each test, so no test finds a file another one
    // saved.
    support::TempDir dir_;
};

TEST_F(DownloadListTest, CreatedChangedAndDestroyedRecordsComeBackAfterARestart) {
    DownloadList list = DownloadList::load(dir_.path());
    EXPECT_TRUE(list.records().empty()) << "no file yet";

    // Created: two downloads, the newest first.
    const auto invoice = list.add("invoice-1042.pdf", "/home/c/Downloads/invoice-1042.pdf", 100);
    const auto prices = list.add("price-list.csv", "/home/c/Downloads/price-list.csv", 160);
    // The quotes and the accented letter have to survive the first save, though this record is
    // gone before the second.
    const auto photo = list.add("part \"A\" é.png", "/home/c/Downloads/part \"A\" é.png", 170);
    ASSERT_TRUE(list.save());
    // Changed: how each ended.
    ASSERT_TRUE(list.end(invoice, DownloadOutcome::done, 48213));
    ASSERT_TRUE(list.end(prices, DownloadOutcome::failed, 0, "Connection terminated unexpectedly"));
    // Destroyed: the user took one off the list.
    ASSERT_TRUE(list.remove(photo));
    // The second save has to replace what the first one wrote, where all three records were still
    // listed as running.
    ASSERT_TRUE(list.save());

    DownloadList again = DownloadList::load(dir_.path());
    // The order follows when the downloads were added, newest first, not when they ended: invoice
    // ended first and still comes last.
    const std::vector<DownloadRecord> expected{
        {prices, "price-list.csv", "/home/c/Downloads/price-list.csv", 160, DownloadOutcome::failed,
         0, "Connection terminated unexpectedly"},
        {invoice, "invoice-1042.pdf", "/home/c/Downloads/invoice-1042.pdf", 100,
         DownloadOutcome::done, 48213, ""},
    };
    EXPECT_EQ(again.records(), expected);
    EXPECT_EQ(again.records(), list.records());
    // Ids are never given twice, not even after a restart: the removed one's is not reused.
    const auto next = again.add("x.csv", "/d/x.csv", 200);
    EXPECT_GT(next, photo);
}

TEST_F(DownloadListTest, ADownloadRunningWhenTheProgramEndedReadsAsInterrupted) {
    DownloadList list = DownloadList::load(dir_.path());
    const auto id = list.add("catalog.zip", "/d/catalog.zip", 5);
    ASSERT_TRUE(list.save());
    // The change to interrupted happens while loading; the file itself still says running, as the
    // last check of this test shows.
    const DownloadList again = DownloadList::load(dir_.path());
    ASSERT_NE(again.find(id), nullptr);
    EXPECT_EQ(again.find(id)->outcome, DownloadOutcome::interrupted);
    EXPECT_NE(file_text().find(R"("outcome":"running")"), std::string::npos)
        << "the file says what was known when it was written";
}

TEST_F(DownloadListTest, UnknownIdsChangeNothing) {
    DownloadList list = DownloadList::load(dir_.path());
    const auto id = list.add("a.pdf", "/d/a.pdf", 1);
    // The id just given is the latest, so the one after it belongs to no record yet.
    EXPECT_FALSE(list.end(id + 1, DownloadOutcome::done, 1));
    EXPECT_FALSE(list.remove(id + 1));
    ASSERT_EQ(list.records().size(), 1u);
    EXPECT_EQ(list.records()[0].outcome, DownloadOutcome::running);
}

TEST_F(DownloadListTest, KeepsTheNewestHundredInTheFileToo) {
    DownloadList list = DownloadList::load(dir_.path());
    // Of 105 downloads, f0 to f4 are the oldest and fall out, which leaves the hundred from f104
    // at the front down to f5 at the back.
    for (int i = 0; i < 105; ++i)
        list.end(list.add("f" + std::to_string(i), "/d/f" + std::to_string(i), i),
                 DownloadOutcome::done, 1);
    ASSERT_EQ(list.records().size(), MAX_DOWNLOAD_RECORDS);
    EXPECT_EQ(list.records().front().name, "f104");
    EXPECT_EQ(list.records().back().name, "f5");
    ASSERT_TRUE(list.save());
    EXPECT_EQ(DownloadList::load(dir_.path()).records(), list.records());
}

TEST_F(DownloadListTest, IsWrittenOneCompactObjectPrivateToTheUser) {
    DownloadList list = DownloadList::load(dir_.path());
    const auto id = list.add("a\"b.pdf", "/d/a\"b.pdf", 1798864287);
    list.end(id, DownloadOutcome::done, 12);
    ::umask(022);
    // With the umask at 022 a file created with 0666 would end up as 0644, so the 0600 checked
    // below has to be asked for by the save.
    ASSERT_TRUE(list.save());
    // Compares the whole text, so the order of keys, the missing spaces, the escaped quotes and
    // the absence of an empty error all count. One id was given out, hence a next of 2.
    EXPECT_EQ(file_text(),
              R"({"next":2,"downloads":[{"id":1,"name":"a\"b.pdf","path":"/d/a\"b.pdf",)"
              R"("started":1798864287,"outcome":"done","size":12}]})");
    struct stat st {};
    ASSERT_EQ(::stat((dir_ / DOWNLOADS_FILE).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(DownloadListTest, AFailedWriteIsAnErrorAndTheListInMemoryStays) {
    // Loading from a directory that does not exist gives an empty, usable list; the missing
    // directory shows up as an error when saving.
    DownloadList list = DownloadList::load(dir_ / "missing");
    list.add("a.pdf", "/d/a.pdf", 1);
    const Status saved = list.save();
    ASSERT_FALSE(saved);
    EXPECT_NE(saved.error().find("No such file or directory"), std::string::npos) << saved.error();
    EXPECT_EQ(list.records().size(), 1u);
}

struct Unusable {
    const char* name;
    std::string text;
};

// Takes the directory and the helpers from the plain fixture and adds the parameter, which
// TestWithParam could not do without a second fixture base.
class DownloadListUnusable : public DownloadListTest,
                             public testing::WithParamInterface<Unusable> {};

TEST_P(DownloadListUnusable, ReadsAsAnEmptyList) {
    write(GetParam().text);
    EXPECT_TRUE(DownloadList::load(dir_.path()).records().empty());
}

// The padding of the last case is 1048576 bytes on its own, so with the JSON around it the file is
// over a megabyte although it is well-formed.
INSTANTIATE_TEST_SUITE_P(
    Cases, DownloadListUnusable,
    testing::Values(Unusable{"empty", ""}, Unusable{"cut_off", R"({"downloads":[{"id":1,)"},
                    Unusable{"an_array", "[]"}, Unusable{"no_list", R"({"items":[]})"},
                    Unusable{"list_not_an_array", R"({"downloads":{}})"},
                    Unusable{"next_not_a_number", R"({"next":"2","downloads":[]})"},
                    Unusable{"larger_than_a_megabyte",
                             R"({"downloads":[],"pad":")" + std::string(1 << 20, 'x') + "\"}"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DownloadListTest, RecordsThatAreNoDownloadsAreLeftOutAndTheOthersKept) {
    const std::string good = R"({"id":7,"name":"a.pdf","path":"/d/a.pdf","started":3,)"
                             R"("outcome":"done","size":9})";
    // Most of these are objects spoilt in one respect. The last is well-formed by itself and fails
    // because its id 7 is already taken.
    const char* bad[] = {
        R"(true)",
        R"({"name":"b","path":"/d/b","started":3,"outcome":"done"})",          // no id
        R"({"id":0,"name":"b","path":"/d/b","started":3,"outcome":"done"})",   // id 0
        R"({"id":8,"name":5,"path":"/d/b","started":3,"outcome":"done"})",     // name a number
        R"({"id":8,"name":"b","path":"/d/b","started":"3","outcome":"done"})", // started text
        R"({"id":8,"name":"b","path":"/d/b","started":3,"outcome":"lost"})",   // no outcome
        R"({"id":8,"name":"b","path":"/d/b","started":3,"outcome":"done","size":-1})",
        R"({"id":8,"name":"b","path":"/d/b","started":3,"outcome":"failed","error":1})",
        R"({"id":7,"name":"again","path":"/d/c","started":4,"outcome":"done"})", // id twice
    };
    // The good record comes first, so that the later one with the same id is the one left out.
    std::string text = R"({"downloads":[)" + good;
    for (const char* record : bad)
        text += std::string(",") + record;
    write(text + "]}");
    DownloadList list = DownloadList::load(dir_.path());
    ASSERT_EQ(list.records().size(), 1u);
    EXPECT_EQ(list.records()[0],
              (DownloadRecord{7, "a.pdf", "/d/a.pdf", 3, DownloadOutcome::done, 9, ""}));
    // The file has no next id, so counting goes on from the highest id kept, 7. The records left
    // out that claimed 8 do not push it to 9.
    EXPECT_EQ(list.add("b.pdf", "/d/b.pdf", 4), 8u) << "without a next id, after the highest";
}

} // namespace
} // namespace velmora
