// The slideshow wizard over the real timeline and project state controllers and the stock transitions registered into
// the real transition collection: the choices it offers, "No transitions", one chosen transition and random ones,
// each one undo step, and the wizard without any stock transition.
#include "DialogRun.h"
#include "DialogWorld.h"

#include "SlideshowMaster.h"

#include "Translator/Translator.h"
#include "logic/EditorCollection/Controller.h"
#include "logic/Transition/Registrator.h"

#include <QComboBox>
#include <QLabel>
#include <QTimeEdit>

#include <gtest/gtest.h>

#include <set>

namespace DialogTest {
namespace {

// Three clips lie back to back on the video track: 6000, then 5000 for the still, then 6000,
// ending at 17000. The title and the music are on other tracks, so a test can tell whether the
// wizard keeps to the video track.
class Slideshow : public testing::Test
{
protected:
    Slideshow()
    {
        world.edit([&](Object& e) {
            v1 = world.clipIn(e, { VideoTrack, 0, 6000 }, false, 10000);
            image = world.clipIn(e, { VideoTrack, 6000, 5000 }, true, 5000);
            v2 = world.clipIn(e, { VideoTrack, 11000, 6000 }, false, 10000);
            title = world.clipIn(e, { TitleTrack, 1000, 3000 });
            music = world.clipIn(e, { FreeAudioTrack, 0, 9000 }, false, 20000);
        });
    }

    // Call it before creating the wizard, which otherwise finds no stock to offer. The ASSERT
    // leaves this helper alone on failure, not the calling test.
    void registerStock()
    {
        transitions = std::make_unique<StockTransitions>();
        stock = transitions->items();
        ASSERT_GE(stock.size(), 2u);
    }
    // Changes the timeline through a request to the editor, so a test that counts undo steps must
    // take its starting count after this call.
    void addTransition(const Clip* clip, long long duration)
    {
        auto* transition = new Transition::Object;
        transition->tag = "transition_old";
        world.editor.send(Timeline::TransitionAddRequest(world.timeline, clip, transition, duration));
        world.settle();
    }
    // Reads the rows as the user would see them. The separator is a row as well and shows up as an
    // empty text at index 2.
    QStringList items(const SlideshowMaster& wizard) const
    {
        auto* box = wizard.findChild<QComboBox*>("transitions");
        QStringList texts;
        for (int i = 0; i < box->count(); ++i)
            texts << box->itemText(i);
        return texts;
    }
    // Runs the wizard with a choice and a slide duration, accepting it.
    void run(SlideshowMaster& wizard, const std::function<void(QComboBox*)>& choose, const QTime& slide)
    {
        // exec() blocks until the dialog closes, so the second function has to act while it is
        // open and end by pressing a button.
        drive([&] { wizard.exec(); },
            [&](QDialog* dialog) {
                // The choice comes first and may disable the transition duration; setting a time
                // from code works on a disabled field too.
                choose(dialog->findChild<QComboBox*>("transitions"));
                dialog->findChild<QTimeEdit*>("slideDuration")->setTime(slide);
                // One second, which the tests meet again as a transitionDuration of 1000.
                dialog->findChild<QTimeEdit*>("transitoinDuration")->setTime(QTime(0, 0, 1));
                press(dialog, QDialogButtonBox::Ok);
            });
        world.settle();
    }
    // Stock items with equal tags merge into one, which is enough to ask whether a tag belongs to
    // the stock.
    std::set<std::string> stockTags() const
    {
        std::set<std::string> tags;
        for (const Transition::Object* each : stock)
            tags.insert(each->tag);
        return tags;
    }

    // Declared first and therefore destroyed last, so the world is still there when the stock
    // transitions go.
    DialogWorld world;
    std::unique_ptr<StockTransitions> transitions;
    // The order matters: the wizard's entries carry an index into this list.
    std::deque<const Transition::Object*> stock;
    Clip* v1 = nullptr; // video 0-6000
    Clip* image = nullptr; // still 6000-11000
    Clip* v2 = nullptr; // video 11000-17000
    Clip* title = nullptr; // title 1000-4000
    Clip* music = nullptr;
};

TEST_F(Slideshow, OffersRandomNoneAndTheStockByName)
{
    registerStock();
    SlideshowMaster wizard;
    wizard.setTimeline(world.timeline);
    const QStringList texts = items(wizard);
    // Two fixed choices, the separator and at least one name; the index accesses below depend on
    // it.
    ASSERT_GE(texts.size(), 4);
    EXPECT_EQ(texts[0], "Random transitions");
    EXPECT_EQ(texts[1], "No transitions");
    EXPECT_TRUE(texts[2].isEmpty()); // the separator
    QStringList names = texts.mid(3);
    // The order is that of the shown texts, not of registration, so a row number says nothing
    // about the position in the stock.
    QStringList sorted = names;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(names, sorted);
    auto* box = wizard.findChild<QComboBox*>("transitions");
    EXPECT_EQ(box->currentIndex(), 0);
    EXPECT_EQ(box->itemData(1).toInt(), SlideshowMaster::NoTransitions);
    // Stock entries carry indices from 0 upwards, so a negative value cannot be taken for one of
    // them.
    EXPECT_LT(SlideshowMaster::NoTransitions, 0);
    EXPECT_EQ(wizard.findChild<QTimeEdit*>("transitoinDuration")->time(), QTime(0, 0, 2));
    EXPECT_EQ(wizard.findChild<QTimeEdit*>("slideDuration")->time(), QTime(0, 0, 4));
    EXPECT_TRUE(wizard.findChild<QTimeEdit*>("slideDuration")->isEnabled()); // a still picture is there
    // Row 1 is "No transitions", for which a duration has no meaning; row 3, the first name after
    // the separator, brings the field back.
    box->setCurrentIndex(1);
    EXPECT_FALSE(wizard.findChild<QTimeEdit*>("transitoinDuration")->isEnabled());
    EXPECT_FALSE(wizard.findChild<QLabel*>("labelTransitionDuration")->isEnabled());
    box->setCurrentIndex(3);
    EXPECT_TRUE(wizard.findChild<QTimeEdit*>("transitoinDuration")->isEnabled());

    // Two stock transitions of one name are one entry, standing for the later one.
    Transition::Object first, second, other;
    first.tag = second.tag = "transition_same";
    other.tag = "transition_other";
    wizard.notify(EditorCollection::GetStockItemsNotification<Transition::Object>({ &first, &other, &second }));
    EXPECT_EQ(items(wizard),
        (QStringList { "Random transitions", "No transitions", "", Translator::translate("transition_other"),
            Translator::translate("transition_same") }));
    // In the list handed over, the transitions stand at 0, 1 and 2. The two of one name share row
    // 4, and its data is 2, the index of the later one.
    EXPECT_EQ(box->itemData(4).toInt(), 2);
}

TEST_F(Slideshow, NoTransitionsRemovesThemAndSetsTheSlides)
{
    registerStock();
    addTransition(v1, 1000);
    ASSERT_NE(v1->transition, nullptr);
    // Counted after the old transition was added, so that the difference below is the wizard's
    // work alone.
    const int steps = world.undoSteps();
    const long long titleLength = world.at(title).duration;
    SlideshowMaster wizard;
    wizard.setTimeline(world.timeline);
    run(
        wizard, [](QComboBox* box) { box->setCurrentIndex(1); }, QTime(0, 0, 3));
    // The still began at 5000 and takes the chosen three seconds.
    EXPECT_EQ(world.at(image).duration, 3000);
    EXPECT_EQ(world.at(title).duration, titleLength); // not a picture of the video track
    // Goes over the clips of every track. Both halves must be reset: the transition on the clip
    // and the duration kept with its timing.
    for (const auto& [clip, timing] : world.timeline->clips) {
        EXPECT_EQ(clip->transition, nullptr);
        EXPECT_EQ(timing.transitionDuration, 0);
    }
    // Removing the transition and resizing the still can be undone together.
    EXPECT_EQ(world.undoSteps(), steps + 1);
}

TEST_F(Slideshow, OneChosenTransitionIsCopiedToEveryVideoClip)
{
    registerStock();
    const int steps = world.undoSteps();
    SlideshowMaster wizard;
    wizard.setTimeline(world.timeline);
    std::string chosen;
    run(
        wizard,
        [&](QComboBox* box) {
            box->setCurrentIndex(3);
            // The item's data, not its row, leads to the stock object, because the rows are sorted
            // by name.
            const int index = box->currentData().toInt();
            // A failure here leaves just this function; the dialog still gets its OK and closes.
            ASSERT_LT(index, static_cast<int>(stock.size()));
            chosen = stock[index]->tag;
        },
        QTime(0, 0, 4));
    // Collects addresses: three different ones prove that no two clips share a transition object.
    std::set<const Transition::Object*> copies;
    for (const Clip* clip : { v1, image, v2 }) {
        ASSERT_NE(clip->transition, nullptr);
        EXPECT_EQ(clip->transition->tag, chosen);
        EXPECT_EQ(std::count(stock.begin(), stock.end(), clip->transition), 0); // a copy, never the stock object
        copies.insert(clip->transition);
    }
    EXPECT_EQ(copies.size(), 3u);
    EXPECT_EQ(title->transition, nullptr);
    EXPECT_EQ(world.at(v1).transitionDuration, 1000);
    // The slide length, and what the controller adds for a transition at a still picture's end.
    EXPECT_GE(world.at(image).duration, 4000);
    // The upper bound is the slide of 4000 plus the transition of 1000.
    EXPECT_LE(world.at(image).duration, 5000);
    EXPECT_EQ(world.undoSteps(), steps + 1);
}

TEST_F(Slideshow, RandomTransitionsComeFromTheStock)
{
    registerStock();
    const int steps = world.undoSteps();
    SlideshowMaster wizard;
    wizard.setTimeline(world.timeline);
    run(
        wizard, [](QComboBox* box) { box->setCurrentIndex(0); }, QTime(0, 0, 2));
    const std::set<std::string> tags = stockTags();
    for (const Clip* clip : { v1, image, v2 }) {
        ASSERT_NE(clip->transition, nullptr);
        // Which transition a clip gets is left to chance, so the test asks for membership in the
        // stock and not for a certain tag.
        EXPECT_EQ(tags.count(clip->transition->tag), 1u) << clip->transition->tag;
    }
    EXPECT_GE(world.at(image).duration, 2000);
    // The slide of 2000 plus at most the transition of 1000.
    EXPECT_LE(world.at(image).duration, 3000);
    EXPECT_EQ(world.undoSteps(), steps + 1);
}

TEST_F(Slideshow, WithoutStockRandomActsAsNone)
{
    // Gives the wizard something to remove; on a timeline without transitions the final check
    // would pass even if nothing had happened.
    addTransition(v1, 1000);
    SlideshowMaster wizard; // no collection answers
    wizard.setTimeline(world.timeline);
    EXPECT_EQ(items(wizard), (QStringList { "Random transitions", "No transitions", "" }));
    // Row 0 is chosen, yet with no stock to draw from the result is that of "No transitions": the
    // old transition is gone.
    run(
        wizard, [](QComboBox* box) { box->setCurrentIndex(0); }, QTime(0, 0, 5));
    EXPECT_EQ(world.at(image).duration, 5000);
    for (const auto& [clip, timing] : world.timeline->clips)
        EXPECT_EQ(clip->transition, nullptr);
}

TEST_F(Slideshow, WithoutStillsTheSlideDurationIsOffAndChangesNothing)
{
    registerStock();
    // The title goes too, leaving the two videos and the music.
    world.edit([&](Object& e) {
        e.removeClip(image);
        e.removeClip(title);
    });
    // Measured after the edit, so it is the length the wizard finds.
    const long long length = world.at(v1).duration;
    SlideshowMaster wizard;
    wizard.setTimeline(world.timeline);
    EXPECT_FALSE(wizard.findChild<QTimeEdit*>("slideDuration")->isEnabled());
    EXPECT_FALSE(wizard.findChild<QLabel*>("labelSlideDuration")->isEnabled());
    // Nine seconds are set from code into the disabled field, and accepting them must not stretch
    // a video clip.
    run(
        wizard, [](QComboBox* box) { box->setCurrentIndex(1); }, QTime(0, 0, 9));
    EXPECT_EQ(world.at(v1).duration, length);

    // An empty timeline is safe.
    world.edit([&](Object& e) { e.clips.clear(); });
    // A new wizard, so its choices are built from the empty timeline and not left over from the
    // earlier one.
    SlideshowMaster empty;
    empty.setTimeline(world.timeline);
    run(
        empty, [](QComboBox* box) { box->setCurrentIndex(0); }, QTime(0, 0, 9));
    EXPECT_TRUE(world.timeline->clips.empty());
}

TEST_F(Slideshow, CancelChangesNothing)
{
    registerStock();
    const int steps = world.undoSteps();
    SlideshowMaster wizard;
    wizard.setTimeline(world.timeline);
    // Drives the dialog directly, because run() presses OK.
    drive([&] { wizard.exec(); }, [&](QDialog* dialog) { press(dialog, QDialogButtonBox::Cancel); });
    // Lets the world settle before looking, so that a change arriving late would be noticed as
    // well.
    world.settle();
    EXPECT_EQ(v1->transition, nullptr);
    EXPECT_EQ(world.at(image).duration, 5000);
    EXPECT_EQ(world.undoSteps(), steps);
}

} // namespace
} // namespace DialogTest
