/*
 * Writes small preset catalogues and order files as JSON into a temporary folder, loads them
 * through the storage and orderer, and checks the groups, ids and log lines that come out. The
 * free helpers build the text, and the fixture saves it and reads the ids of a group back. A log
 * capture has to exist before the load it watches. The counts tell two kinds of trouble apart: a
 * skipped entry logs a warning, and a file or path that can't be used logs an error.
 */
#include "LogCapture.h"
#include "MediaFixtures.h"

#include "Korrin/ClientAPI/PresetStorage.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace Korrin;
using Korrin::ClientAPI::PresetOrderer;
using Korrin::ClientAPI::PresetStorage;

namespace {

// An entry of a fixture catalogue: an MP4 with one H.264 stream, or the codec and container given.
std::string Entry(const std::string& id, const std::string& tags, const std::string& codec = "h264",
    const std::string& container = "mp4")
{
    // The tags go in as raw JSON, so the caller supplies quotes and commas and can also pass
    // elements that are not strings. Nothing is escaped.
    return R"({"id": ")" + id + R"(", "tags": [)" + tags + R"(], "extension": "x", "format": {"container": ")"
        + container + R"("}, "streams": [{"type": "video", "video_codec": {"codec_id": ")" + codec
        + R"(", "bitrate": 0, "bitrate_mode": "vbr"}}]})";
}

std::string Catalogue(const std::vector<std::string>& entries)
{
    // Entries are joined unchecked, so a test can slip in an object without an id. The comma goes
    // before each entry but the first, and an empty list gives an empty array.
    std::string text = R"({"version": 1, "presets": [)";
    for (size_t i = 0; i < entries.size(); ++i)
        text += (i ? ", " : "") + entries[i];
    return text + "]}";
}

class PresetFiles : public testing::Test
{
protected:
    std::string Write(const std::string& name, const std::string& text)
    {
        // The stream below is a temporary: it is flushed and closed at the end of its statement,
        // so the file is complete when the path is returned. A name used again overwrites the
        // earlier file.
        const std::string path = m_folder + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // Keeps the order in which the storage hands the presets out, so the tests can compare
    // sequences and not just sets.
    static std::vector<std::string> Ids(const PresetStorage& storage, const std::string& tag)
    {
        std::vector<boost::intrusive_ptr<const Conf::IPreset>> presets;
        storage.GetPresetsByTag(tag, presets);
        std::vector<std::string> ids;
        for (const auto& preset : presets)
            ids.push_back(preset->GetId());
        return ids;
    }

    const std::string m_folder = MediaFixtures::TempFolder();
};

TEST_F(PresetFiles, GroupsInTheOrderFileAndPresetsInCatalogueOrder)
{
    // b1 carries two tags and must show up in both groups. tag_c is missing from the order file,
    // while tag_x is listed there but has no preset.
    const std::string presets = Write("Presets-utf8.json",
        Catalogue({ Entry("a1", R"("tag_a")"), Entry("b1", R"("tag_b", "tag_a")"), Entry("c1", R"("tag_c")"),
            Entry("a2", R"("tag_a")") }));
    const std::string order
        = Write("PresetsOrder-utf8.json", R"({"version": 1, "order": ["tag_b", "tag_x", "tag_a"]})");
    LogCapture errors(google::GLOG_ERROR);
    const auto storage = PresetStorage::Create();
    storage->LoadPresets(presets, ioPath());
    const auto orderer = PresetOrderer::Create(order);
    storage->SetPresetOrderer(orderer);

    std::vector<std::string> tags = storage->GetTags();
    // tag_b and tag_a follow the order file, tag_x is left out because no preset has it, and the
    // unlisted tag_c comes last. Ordering this list once more must not change it.
    EXPECT_EQ(tags, (std::vector<std::string> { "tag_b", "tag_a", "tag_c" }));
    orderer->Order(tags);
    EXPECT_EQ(tags, (std::vector<std::string> { "tag_b", "tag_a", "tag_c" }));
    EXPECT_EQ(Ids(*storage, "tag_a"), (std::vector<std::string> { "a1", "b1", "a2" }));
    EXPECT_EQ(Ids(*storage, "tag_b"), std::vector<std::string> { "b1" });
    EXPECT_TRUE(Ids(*storage, "tag_unknown").empty());
    ASSERT_TRUE(storage->GetPreset("c1"));
    EXPECT_EQ(storage->GetPreset("c1")->GetExtension(), "x");
    EXPECT_FALSE(storage->GetPreset("zz"));
    EXPECT_TRUE(errors.Lines().empty());
}

TEST_F(PresetFiles, OrdererPutsListedTagsFirstAndKeepsTheRest)
{
    const auto orderer = PresetOrderer::Create(Write("order.json", R"({"order": ["c", "a"]})"));
    std::vector<std::string> tags { "a", "b", "c", "d" };
    orderer->Order(tags);
    // c and a move to the front in the file's sequence, and b and d keep their places relative to
    // each other.
    EXPECT_EQ(tags, (std::vector<std::string> { "c", "a", "b", "d" }));
    std::vector<std::string> none;
    orderer->Order(none);
    EXPECT_TRUE(none.empty());
}

TEST_F(PresetFiles, MissingOrMalformedOrderFileKeepsTheCatalogueOrder)
{
    // In turn: no file at all, JSON cut off before its brackets close, and valid JSON whose order
    // is an object instead of an array.
    const std::string orders[] = { m_folder + "/missing.json", Write("broken.json", R"({"order": ["tag_b")"),
        Write("object.json", R"({"order": {"tag_b": 1}})") };
    for (const std::string& order : orders) {
        LogCapture errors(google::GLOG_ERROR);
        const auto orderer = PresetOrderer::Create(order);
        // A bad file still yields an orderer, one that leaves lists as they are.
        ASSERT_TRUE(orderer);
        EXPECT_EQ(errors.Lines().size(), 1u) << order;
        std::vector<std::string> tags { "tag_a", "tag_b" };
        orderer->Order(tags);
        EXPECT_EQ(tags, (std::vector<std::string> { "tag_a", "tag_b" })) << order;
    }
}

TEST_F(PresetFiles, UnreadableCatalogueLeavesTheStorageAsItWasWithOneError)
{
    // The truncated text keeps 60 characters: 27 open the catalogue, 30 more reach the end of a1's
    // tags array, and the last 3 open the next key, so the text stops inside a string.
    const std::string catalogues[] = {
        m_folder + "/missing.json",
        m_folder, // a folder
        Write("truncated.json", Catalogue({ Entry("a1", R"("tag_a")") }).substr(0, 60)),
        Write("empty.json", ""),
        Write("list.json", "[1, 2]"),
        Write("nopresets.json", R"({"version": 1, "preset": []})"),
        Write("presetsobject.json", R"({"version": 1, "presets": {"id": "a1"}})"),
    };
    for (const std::string& catalogue : catalogues) {
        const auto storage = PresetStorage::Create();
        LogCapture errors(google::GLOG_ERROR);
        EXPECT_NO_THROW(storage->LoadPresets(catalogue, ioPath()));
        EXPECT_EQ(errors.Lines().size(), 1u) << catalogue;
        EXPECT_TRUE(storage->GetTags().empty()) << catalogue;

        // A good catalogue read before stays whole.
        const auto filled = PresetStorage::Create();
        // A fresh storage with one good preset shows that a failed load does not clear what was
        // there. The error count was checked above, so the second failure is not part of it.
        filled->LoadPresets(Write("good.json", Catalogue({ Entry("a1", R"("tag_a")") })), ioPath());
        filled->LoadPresets(catalogue, ioPath());
        EXPECT_EQ(Ids(*filled, "tag_a"), std::vector<std::string> { "a1" }) << catalogue;
    }
}

TEST_F(PresetFiles, BadEntriesAreSkippedWithAWarningEach)
{
    // Five of the seven entries are dropped: the second a1, the one without an id, the unknown
    // codec, the unknown container, and png in image2. a2 stays, and its repeated, numeric and
    // empty tags cost no warning.
    const std::string presets = Write("Presets-utf8.json",
        Catalogue({ Entry("a1", R"("tag_a")"), Entry("a1", R"("tag_b")"), R"({"tags": ["tag_a"]})",
            Entry("nocodec", R"("tag_a")", "no_such_codec"), Entry("nomuxer", R"("tag_a")", "h264", "no_such_muxer"),
            Entry("pictures", R"("tag_a")", "png", "image2"), Entry("a2", R"("tag_a", "tag_a", 5, "")") }));
    LogCapture warnings(google::GLOG_WARNING);
    LogCapture errors(google::GLOG_ERROR);
    const auto storage = PresetStorage::Create();
    storage->LoadPresets(presets, ioPath());
    EXPECT_EQ(Ids(*storage, "tag_a"), (std::vector<std::string> { "a1", "a2" }));
    // The dropped second a1 was the sole carrier of tag_b, so that group must not appear.
    EXPECT_EQ(storage->GetTags(), std::vector<std::string> { "tag_a" });
    EXPECT_FALSE(storage->GetPreset("nocodec"));
    EXPECT_EQ(warnings.Lines().size(), 5u);
    EXPECT_TRUE(errors.Lines().empty());
}

TEST_F(PresetFiles, EmptySecondPathIsIgnoredAndAnotherAddsItsPresets)
{
    const std::string first = Write("first.json", Catalogue({ Entry("a1", R"("tag_a")") }));
    const std::string second
        = Write("second.json", Catalogue({ Entry("a1", R"("tag_b")"), Entry("b1", R"("tag_b")") }));
    LogCapture errors(google::GLOG_ERROR);
    const auto storage = PresetStorage::Create();
    storage->LoadPresets(first, ioPath());
    EXPECT_EQ(storage->GetTags(), std::vector<std::string> { "tag_a" });
    EXPECT_TRUE(errors.Lines().empty());

    // Created after the first load, so it counts only what the second one logs. An empty first
    // path is an error, yet the second path is still read.
    LogCapture warnings(google::GLOG_WARNING);
    storage->LoadPresets(ioPath(), second);
    EXPECT_EQ(errors.Lines().size(), 1u); // the empty first path
    EXPECT_EQ(warnings.Lines().size(), 1u); // a1 again
    EXPECT_EQ(storage->GetTags(), (std::vector<std::string> { "tag_a", "tag_b" }));
    // The a1 loaded first wins: the later one does not add tag_b to it.
    EXPECT_EQ(Ids(*storage, "tag_b"), std::vector<std::string> { "b1" });
}

} // namespace
