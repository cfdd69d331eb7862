// The raw diff of two relation records: six runs of hooks, each in ascending address order.
#include "Connection/RawView.h"

#include "serialize/ILogger.h"
#include "serialize/LocalContent.h"
#include "serialize/ObjectFactory.h"
#include "serialize/ObjectStorage.h"
#include "serialize/XmlArchive.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// Objects whose addresses ascend with their names: s1 < s2 < s3 < t1 < t2 < t3.
struct Objects
{
    char cells[6] = {};
    const void* operator()(const std::string& name) const
    {
        static const std::map<std::string, int> index
            = { { "s1", 0 }, { "s2", 1 }, { "s3", 2 }, { "t1", 3 }, { "t2", 4 }, { "t3", 5 } };
        return &cells[index.at(name)];
    }
    std::string name(const void* p) const
    {
        static const char* names[] = { "s1", "s2", "s3", "t1", "t2", "t3" };
        return names[static_cast<const char*>(p) - cells];
    }
};

using Listing = std::map<std::string, std::vector<std::string>>; // source -> targets

class Differ : public Connection::RawView
{
public:
    explicit Differ(const Objects& objects)
        : Message::Details::Agent("differ", false)
        , objects(objects)
    { }
    using RawView::process;
    Lines seen;

protected:
    void sourceAdded(const void* s) override { seen.push_back("sourceAdded " + objects.name(s)); }
    void sourceRemoved(const void* s) override { seen.push_back("sourceRemoved " + objects.name(s)); }
    void targetAdded(const void* t) override { seen.push_back("targetAdded " + objects.name(t)); }
    void targetRemoved(const void* t) override { seen.push_back("targetRemoved " + objects.name(t)); }
    void connectionAdded(const void* s, const void* t) override
    {
        seen.push_back("connectionAdded " + objects.name(s) + " " + objects.name(t));
    }
    void connectionRemoved(const void* s, const void* t) override
    {
        seen.push_back("connectionRemoved " + objects.name(s) + " " + objects.name(t));
    }

private:
    const Objects& objects;
};

struct DiffCase
{
    const char* name;
    std::unique_ptr<Listing> now; // null: no record
    std::unique_ptr<Listing> old;
    Lines expected;
};

std::unique_ptr<Listing> listing(std::initializer_list<Listing::value_type> entries)
{
    return std::make_unique<Listing>(entries);
}

Connection::RawObject record(const Objects& objects, const Listing& entries)
{
    Connection::RawObject r;
    // Inserted in reverse, so an order that followed insertion would show.
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
        auto& targets = r.src2tgt[objects(entry->first)];
        for (auto t = entry->second.rbegin(); t != entry->second.rend(); ++t)
            targets.insert(objects(*t));
    }
    return r;
}

TEST(RawDiff, ReportsEveryCombinationInRunOrder)
{
    std::vector<DiffCase> cases;
    cases.push_back({ "no records", nullptr, nullptr, {} });
    cases.push_back({ "unchanged", listing({ { "s1", { "t1" } }, { "s2", {} } }),
        listing({ { "s1", { "t1" } }, { "s2", {} } }), {} });
    cases.push_back({ "source without targets appears", listing({ { "s1", {} } }), listing({}), { "sourceAdded s1" } });
    cases.push_back({ "source without targets goes", nullptr, listing({ { "s1", {} } }), { "sourceRemoved s1" } });
    cases.push_back({ "first record reports sources, then targets, then connections",
        listing({ { "s2", { "t1" } }, { "s1", { "t2", "t1" } } }), nullptr,
        { "sourceAdded s1", "sourceAdded s2", "targetAdded t1", "targetAdded t2", "connectionAdded s1 t1",
            "connectionAdded s1 t2", "connectionAdded s2 t1" } });
    cases.push_back({ "target of two sources is added once", listing({ { "s1", { "t1" } }, { "s2", { "t1" } } }),
        listing({ { "s1", {} }, { "s2", {} } }),
        { "targetAdded t1", "connectionAdded s1 t1", "connectionAdded s2 t1" } });
    cases.push_back({ "target moves between listed sources", listing({ { "s1", {} }, { "s2", { "t1" } } }),
        listing({ { "s1", { "t1" } }, { "s2", {} } }), { "connectionAdded s2 t1", "connectionRemoved s1 t1" } });
    cases.push_back({ "source goes with its only connection and target", listing({}), listing({ { "s1", { "t1" } } }),
        { "connectionRemoved s1 t1", "sourceRemoved s1", "targetRemoved t1" } });
    cases.push_back({ "added, removed and kept together", listing({ { "s1", { "t1", "t2" } }, { "s3", { "t3" } } }),
        listing({ { "s1", { "t1" } }, { "s2", { "t2" } } }),
        { "sourceAdded s3", "targetAdded t3", "connectionAdded s1 t2", "connectionAdded s3 t3",
            "connectionRemoved s2 t2", "sourceRemoved s2" } });
    cases.push_back({ "target another source keeps is not added", listing({ { "s1", { "t1" } }, { "s2", { "t1" } } }),
        listing({ { "s1", { "t1" } }, { "s2", {} } }), { "connectionAdded s2 t1" } });
    cases.push_back({ "target that only an unchanged source kept is removed with its last connection",
        listing({ { "s1", {} }, { "s3", { "t2" } } }), listing({ { "s1", { "t1" } }, { "s3", { "t2" } } }),
        { "connectionRemoved s1 t1", "targetRemoved t1" } });
    cases.push_back({ "everything removed", nullptr, listing({ { "s1", { "t1", "t2" } }, { "s2", { "t2" } } }),
        { "connectionRemoved s1 t1", "connectionRemoved s1 t2", "connectionRemoved s2 t2", "sourceRemoved s1",
            "sourceRemoved s2", "targetRemoved t1", "targetRemoved t2" } });

    Objects objects;
    for (const DiffCase& c : cases) {
        SCOPED_TRACE(c.name);
        Differ differ(objects);
        const auto now = c.now ? std::make_unique<Connection::RawObject>(record(objects, *c.now)) : nullptr;
        const auto old = c.old ? std::make_unique<Connection::RawObject>(record(objects, *c.old)) : nullptr;
        differ.process(now.get(), old.get());
        EXPECT_EQ(differ.seen, c.expected);

        // The same change carried by a part: the record takes it, and the part it leaves tells the same difference.
        if (!c.now)
            continue;
        Connection::RawObject changing = c.old ? record(objects, *c.old) : Connection::RawObject();
        Connection::RawObject part = Connection::RawObject::partOf(changing);
        for (const auto& [source, targets] : now->src2tgt)
            part.listed(source) = targets;
        for (const auto& entry : changing.src2tgt)
            if (!now->src2tgt.count(entry.first))
                part.removeSource(entry.first);
        changing.take(part);
        EXPECT_EQ(changing.src2tgt, now->src2tgt);
        ASSERT_TRUE(part.isPart());
        for (const auto& [source, targets] : now->src2tgt) {
            const auto before = c.old ? c.old->find(objects.name(source)) : Listing::const_iterator();
            const bool same
                = c.old && before != c.old->end() && record(objects, { *before }).src2tgt.begin()->second == targets;
            EXPECT_EQ(part.names(source), !same) << "a part names exactly the sources that changed";
        }
        Differ partDiffer(objects);
        partDiffer.process(&changing, &part);
        EXPECT_EQ(partDiffer.seen, c.expected) << "against the part left by the change";
    }
}

TEST(RawDiff, ARecordThatTakesPartAfterPartTellsTargetsAsTheWholeRecordsDo)
{
    // The record keeps its count of sources per target through the parts it takes: each part left reads as the
    // difference of the whole records, also for targets that other sources keep or take up.
    Objects objects;
    Connection::RawObject changing = record(objects, { { "s1", { "t1" } }, { "s2", { "t1", "t2" } } });
    EXPECT_EQ(changing.sourcesListing(objects("t1")), 2u);
    const std::vector<std::pair<const char*, Listing>> steps = {
        { "a target another source keeps", { { "s1", {} }, { "s2", { "t1", "t2" } } } },
        { "its last source lets it go", { { "s1", {} }, { "s2", { "t2" } } } },
        { "a new source takes it up", { { "s1", {} }, { "s2", { "t2" } }, { "s3", { "t1" } } } },
        { "a source goes with a target another one takes", { { "s1", { "t2" } }, { "s3", { "t1" } } } },
        { "a source trades its target", { { "s1", { "t2" } }, { "s3", { "t3" } } } },
        { "everything goes", {} },
        { "a source comes back", { { "s2", { "t3" } } } },
    };
    for (const auto& [name, listed] : steps) {
        SCOPED_TRACE(name);
        const Connection::RawObject before = changing;
        const Connection::RawObject after = record(objects, listed);
        Connection::RawObject part = Connection::RawObject::partOf(changing);
        for (const auto& [source, targets] : after.src2tgt)
            part.listed(source) = targets;
        for (const auto& entry : changing.src2tgt)
            if (!after.src2tgt.count(entry.first))
                part.removeSource(entry.first);
        changing.take(part);
        ASSERT_EQ(changing.src2tgt, after.src2tgt);
        Differ whole(objects);
        whole.process(&changing, &before);
        Differ byPart(objects);
        byPart.process(&changing, &part);
        EXPECT_EQ(byPart.seen, whole.seen);
        for (const char* target : { "t1", "t2", "t3" })
            EXPECT_EQ(changing.sourcesListing(objects(target)), after.sourcesListing(objects(target))) << target;
    }
}

TEST(RawDiff, RecordComparedWithItselfReportsNothing)
{
    Objects objects;
    Differ differ(objects);
    const auto r = record(objects, { { "s1", { "t1" } } });
    differ.process(&r, &r);
    EXPECT_TRUE(differ.seen.empty());
}

TEST(RawRecord, EditsKeepOrDropListingAsSpecified)
{
    Objects objects;
    auto r = record(objects, { { "s1", { "t1", "t2" } } });
    r.removeConnection(objects("s1"), objects("t1")).removeConnection(objects("s1"), objects("t2"));
    r.removeConnection(objects("s2"), objects("t1")); // an unlisted source becomes listed
    r.removeSource(objects("s3")); // ignored
    EXPECT_EQ(r.src2tgt, (Connection::RawObject::Sources { { objects("s1"), {} }, { objects("s2"), {} } }));
    r.removeSource(objects("s1"));
    EXPECT_EQ(r.src2tgt, (Connection::RawObject::Sources { { objects("s2"), {} } }));
}

TEST(RawRecord, CopiesExchangeContentButKeepTheirIds)
{
    Objects objects;
    auto a = record(objects, { { "s1", { "t1" } } });
    a.targetType = &typeid(int);
    Connection::RawObject b;
    const auto idA = a.GetObjectId();
    const auto idB = b.GetObjectId();
    std::swap(a, b);
    EXPECT_EQ(a.GetObjectId(), idA);
    EXPECT_EQ(b.GetObjectId(), idB);
    EXPECT_TRUE(a.src2tgt.empty());
    EXPECT_EQ(a.targetType, nullptr);
    EXPECT_EQ(b.src2tgt.size(), 1u);
    EXPECT_EQ(b.targetType, &typeid(int));
}

TEST(RawRecord, IsRegisteredEmptyAndDumpsItsConnections)
{
    std::unique_ptr<Serialize::ISerializable> created(Serialize::ObjectFactory().CreateObject("Connection"));
    auto* fresh = dynamic_cast<Connection::RawObject*>(created.get());
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(fresh->src2tgt.empty());
    EXPECT_EQ(fresh->targetType, nullptr);

    Objects objects;
    const auto r = record(objects, { { "s1", { "t1", "t2" } } });
    std::ostringstream dump;
    Serialize::ILogger::fullDump(dump, &r);
    EXPECT_NE(dump.str().find("<Connection oid="), std::string::npos) << dump.str();
    EXPECT_NE(dump.str().find(" src2tgt: [(1) Key: ?"), std::string::npos) << dump.str();
    EXPECT_NE(dump.str().find("Value: [(2)"), std::string::npos) << dump.str();
}

// A record's content never enters an archive: read back, it lists nothing and has no target type.
TEST(RawRecord, ArchiveHoldsTheHeaderOnly)
{
    Objects objects;
    auto written = record(objects, { { "s1", { "t1" } }, { "s2", {} } });
    written.targetType = &typeid(int);
    QByteArray bytes;
    QMap<QString, QByteArray> pictures;
    {
        Serialize::LocalContentReceiver receiver(pictures);
        const std::unique_ptr<Serialize::IFormatter> formatter(Serialize::MakeFormatter(bytes, receiver));
        const std::unique_ptr<Serialize::ISerializer> writer(Serialize::ISerializer::MakeSerializer(*formatter));
        const Serialize::ISerializable* root = &written;
        (*writer) & root;
    }
    Serialize::LocalContentExtractor extractor(pictures);
    Serialize::ObjectStorage storage;
    const std::unique_ptr<Connection::RawObject> read(
        Serialize::ReadArchiveAs<Connection::RawObject>(bytes, extractor, storage));
    ASSERT_NE(read, nullptr) << bytes.toStdString();
    EXPECT_TRUE(read->src2tgt.empty());
    EXPECT_EQ(read->targetType, nullptr);
    EXPECT_NE(read->GetObjectId(), written.GetObjectId());
}

} // namespace
