/*
 * Tests the values that animated SVG attributes take over time and the way attribute objects write
 * to a document and restore it. Each test parses its own small document, and make() builds an
 * animated attribute of a chosen kind on its one child element. The timing tests compare the
 * returned text or the applicability at given times; the last test writes through the objects and
 * reads the element back.
 */
#include "KQt/Scene/AnimatableAttribute.h"

#include <gtest/gtest.h>

#include <QDomDocument>

#include <memory>

namespace {

// One element to animate; the attribute objects write through their path into whatever DOM they are given.
class AnimatableAttributeTest : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running on an empty document. The fill has a
    // value while x is present but empty, which restoring must tell apart.
    void SetUp() override { ASSERT_TRUE(dom.setContent(QByteArray("<svg><rect fill=\"#ff0000\" x=\"\"/></svg>"))); }
    // QDomElement is a handle to shared data, so changes made through a returned copy show up in
    // dom.
    QDomElement root() const { return dom.documentElement(); }
    QDomElement rect() const { return root().firstChildElement(); }

    template <class Kind>
    std::unique_ptr<Kind> make(QStringList keys, int begin = 1000, int end = 3000, int repeat = 1,
        AnimatableAttribute::CalcModes mode = AnimatableAttribute::Linear, bool freeze = true)
    {
        auto attribute = std::make_unique<Kind>(rect(), root(), "x", keys);
        attribute->setParams(begin, end, repeat, freeze, mode);
        return attribute;
    }

    QDomDocument dom;
};

TEST_F(AnimatableAttributeTest, ValuesAtChosenTimes)
{
    struct Case
    {
        std::shared_ptr<AnimatableAttribute> attribute;
        int t;
        QString expected;
    };
    // With the default span of 1000 to 3000, t = 2000 is half-way: black to white gives 127.5 per
    // channel, cut to 7f. Exactly there a discrete number still shows the first of two keys, but a
    // text already shows the second. With endless runs, 3500 is 500 into the second run, a quarter
    // of the way to 8: 2.000. Lists blend number by number and keep the letters around them; lists
    // of unequal length or an empty key yield an empty text.
    const Case cases[] = {
        { make<AnimatableAttributeFloat>({ "0", "10" }), 2000, "5.000" },
        { make<AnimatableAttributeFloat>({ "0", "10" }, 1000, 3000, 1, AnimatableAttribute::Discrete), 2000, "0.000" },
        { make<AnimatableAttributeFloat>({ "0", "10" }, 1000, 3000, 1, AnimatableAttribute::Discrete), 2001, "10.000" },
        { make<AnimatableAttributeFloat>({ " 7 " }), 2500, "7.000" }, // a single key holds at every time
        { make<AnimatableAttributeText>({ "a", "b" }), 1999, "a" },
        { make<AnimatableAttributeText>({ "a", "b" }), 2000, "b" },
        { make<AnimatableAttributeColor>({ "black", "white" }), 2000, "#7f7f7f" },
        { make<AnimatableAttributeColor>({ "nonsense", "#ff0000" }), 1000, "#000000" },
        // After the end: the last key with one run, the first key with none.
        { make<AnimatableAttributeFloat>({ "0", "10" }, 1000, 3000, 1), 5000, "10.000" },
        { make<AnimatableAttributeFloat>({ "0", "10" }, 1000, 3000, 0), 2000, "0.000" },
        // Indefinite runs keep cycling; two runs cycle once more and then hold the first key.
        { make<AnimatableAttributeFloat>({ "0", "8" }, 1000, 3000, -1), 3500, "2.000" },
        { make<AnimatableAttributeFloat>({ "0", "8" }, 1000, 3000, 2), 4000, "4.000" },
        { make<AnimatableAttributeFloat>({ "0", "8" }, 1000, 3000, 2), 6000, "0.000" },
        { make<AnimatableAttributeFloatList>({ "10,20 30,40", "20,40 60,80" }), 2000, "15.000,30.000 45.000,60.000" },
        { make<AnimatableAttributeFloatList>({ "M10,20", "M30,40" }), 2000, "M20.000,30.000" },
        { make<AnimatableAttributeFloatList>({ "10px", "20px" }), 2000, "15.000px" },
        { make<AnimatableAttributeFloatList>({ "1 2", "1 2 3" }), 2000, "" },
        { make<AnimatableAttributeFloatList>({ "", "1 2" }), 2000, "" },
        { make<AnimatableAttributeFloatList>({ "1-2", "3" }), 2000, "" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.attribute->valueForTime(c.t), c.expected) << "t=" << c.t;
}

TEST_F(AnimatableAttributeTest, DegenerateTimingStaysWithinTheKeys)
{
    struct Case
    {
        int begin, end, t;
    };
    // In turn: a span of no length at its start and after it, an end before the begin, and a time
    // before the begin. Each must give exactly one of the keys, not a blend or a number that is
    // not finite.
    for (const Case& c : { Case { 5, 5, 5 }, Case { 5, 5, 10 }, Case { 5, 3, 4 }, Case { 0, 10, -1 } }) {
        for (auto mode : { AnimatableAttribute::Linear, AnimatableAttribute::Discrete }) {
            const QString number
                = make<AnimatableAttributeFloat>({ "0", "4", "10" }, c.begin, c.end, 1, mode)->valueForTime(c.t);
            EXPECT_TRUE(number == "0.000" || number == "4.000" || number == "10.000") << qPrintable(number);
            const QString word
                = make<AnimatableAttributeText>({ "a", "b" }, c.begin, c.end, 1, mode)->valueForTime(c.t);
            EXPECT_TRUE(word == "a" || word == "b");
        }
    }
}

TEST_F(AnimatableAttributeTest, ApplicabilityWindow)
{
    auto attribute = make<AnimatableAttributeFloat>({ "0", "1" }, 1000, 3000, 1, AnimatableAttribute::Linear, false);
    EXPECT_FALSE(attribute->isApplicable(999));
    EXPECT_TRUE(attribute->isApplicable(1000));
    EXPECT_FALSE(attribute->isApplicable(3000)); // the end is exclusive
    EXPECT_FALSE(attribute->isApplicableFrozen(3000));
    // The same time as above, but make() freezes by default, so the attribute still applies at its
    // end.
    EXPECT_TRUE(make<AnimatableAttributeFloat>({ "0", "1" })->isApplicableFrozen(3000));
}

TEST_F(AnimatableAttributeTest, ApplyAndRestoreThroughThePath)
{
    auto fill = std::make_unique<AdjustableAttribute>(rect(), root(), "fill");
    auto x = std::make_unique<AdjustableAttribute>(rect(), root(), "x");
    auto y = std::make_unique<AdjustableAttribute>(rect(), root(), "y");
    // The rect is the root's first child, hence the 0 before the name; the root itself has no such
    // prefix.
    EXPECT_EQ(fill->id(), "0fill");
    EXPECT_EQ(AdjustableAttribute(root(), root(), "fill").id(), "fill");
    EXPECT_EQ(fill->defaultValue(), "#ff0000");

    fill->apply(root(), "#00ff00");
    x->apply(root(), "5");
    y->apply(root(), "6");
    // Checked before restoring, since the later checks on fill would also pass if apply wrote
    // nothing.
    EXPECT_EQ(rect().attribute("fill"), "#00ff00");
    fill->restoreDefaultValue(root());
    x->restoreDefaultValue(root()); // empty at load: removed, not set to an empty text
    y->restoreDefaultValue(root()); // absent at load
    EXPECT_EQ(rect().attribute("fill"), "#ff0000");
    EXPECT_FALSE(rect().hasAttribute("x"));
    EXPECT_FALSE(rect().hasAttribute("y"));

    // The overload taking a time works out the value itself, and x, removed just above, is created
    // again.
    make<AnimatableAttributeFloat>({ "0", "10" })->apply(root(), 2000);
    EXPECT_EQ(rect().attribute("x"), "5.000");
}

} // namespace
