/*
 * Checks the intrusive reference count behind the interfaces. An object that implements several
 * interfaces has one count, whichever interface a pointer uses, and is destroyed by the release
 * that brings it to zero. The bare counter is tested by itself as well.
 */
#include "Korrin/RefCountedObject.h"

#include <boost/intrusive_ptr.hpp>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// The virtual base is what lets a class implement this and IColoured with one shared
// IRefCountable; plain inheritance would give it two.
class IShape : public virtual Korrin::IRefCountable
{
public:
    virtual int Corners() const = 0;
};

class IColoured : public virtual Korrin::IRefCountable
{
public:
    virtual int Colour() const = 0;
};

// Counts destructor runs. It is global, so a test that uses it sets it to 0 first, and atomic
// because the last release may happen on another thread.
std::atomic<int> g_destroyed { 0 };

class Square final : public Korrin::RefCountedObject<IShape, IColoured>
{
public:
    int Corners() const override { return 4; }
    int Colour() const override { return 7; }
    ~Square() override { ++g_destroyed; }
};

TEST(RefCount, OneCountAcrossInterfacesAndDestroyedByTheLastRelease)
{
    g_destroyed = 0;
    boost::intrusive_ptr<IShape> shape(new Square);
    // Casts sideways from one interface to the other; the new pointer adds its own reference, so
    // the count seen through the first interface rises to 2.
    boost::intrusive_ptr<const IColoured> colour(dynamic_cast<const IColoured*>(shape.get()));
    EXPECT_EQ(2, shape->GetRefCount());
    EXPECT_EQ(7, colour->Colour());
    shape.reset();
    EXPECT_EQ(0, g_destroyed);
    EXPECT_EQ(1, colour->GetRefCount());
    colour.reset();
    EXPECT_EQ(1, g_destroyed);
}

TEST(RefCount, CopiesOnManyThreadsDestroyOnce)
{
    g_destroyed = 0;
    boost::intrusive_ptr<IShape> shape(new Square);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([shape] {
            for (int i = 0; i < 20000; ++i) {
                boost::intrusive_ptr<IShape> copy = shape;
                ASSERT_EQ(4, copy->Corners());
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(1, shape->GetRefCount());
    shape.reset();
    EXPECT_EQ(1, g_destroyed);
}

TEST(RefCount, EmbeddedCounterReportsWithoutDeleting)
{
    // The counter starts at 0 and both calls return the new value. Reaching 0 is merely reported,
    // so acting on it is left to the owner.
    Korrin::RefCountImpl count;
    EXPECT_EQ(1, count.AddRef());
    EXPECT_EQ(2, count.AddRef());
    EXPECT_EQ(1, count.Release());
    EXPECT_EQ(0, count.Release());
    EXPECT_EQ(0, count.GetRefCount());
}

} // namespace
