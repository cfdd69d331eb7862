/*
 * Edits the title of one clip at a time, between edit() and finishEdit(). edit() copies the clip's
 * preset into a numbered State, and load() gives its items editors and fills the controls. User
 * changes go through scheduleUndo() or recordItemChange() to pushUndo(), which reads everything
 * back with store() and pushes an undo command that shows a state through load(). m_guard is held
 * while loading and recording, so that filling the controls is not taken for a user change. The
 * clip itself is changed in writeBack(), when the edit ends.
 */
#include "OverlayPresetEditor.h"

#include "OverlayPresetEditorForm.h"
#include "SvgEditor.h"
#include "TitleEditor.h"

#include "Korrin/Util/UndoHandlerStack.h"

#include "KQt/Scene/SceneHelper.h"

#include "Types/Image.h"

#include <QEvent>
#include <QGraphicsLineItem>
#include <QGraphicsScene>
#include <QTime>
#include <QUndoStack>

#include <glog/logging.h>

namespace {

const int undoIntervalMs = 100;

QTime timeOfDay(long long ms)
{
    // QTime ends at 23:59:59.999, so 86400000 is cut to 86399999 and a negative time to 0, which
    // also keeps the cast in range. 90500 gives 00:01:30.500.
    return QTime::fromMSecsSinceStartOfDay(static_cast<int>(qBound(0LL, ms, 24LL * 3600 * 1000 - 1)));
}

} // namespace

// The icons of the page buttons live in the library's own resources; a static library's resources are only linked
// into a program when something refers to them. Outside any namespace, as the macro requires.
static void loadTitleEditorIcons()
{
    Q_INIT_RESOURCE(titleeditor);
}

OverlayPresetEditor::OverlayPresetEditor(QWidget* parent)
    : Message::Details::Agent("OverlayPresetEditor", true)
    , QWidget(parent)
    , m_form(std::make_unique<Ui_OverlayPresetEditor>())
    , m_undoStack(new QUndoStack(this))
    , m_editMarker(new QGraphicsLineItem)
    , m_undoScheduler(this, &OverlayPresetEditor::pushUndo, undoIntervalMs)
{
    loadTitleEditorIcons();
    Ui_OverlayPresetEditor& form = *m_form;
    form.setupUi(this);
    // Limits are set before the signals are connected, so a value they move schedules no undo
    // step.
    form.timeEdit->setMinimumTime(timeOfDay(Timeline::Clip::MIN_DURATION));
    connect(form.timeEdit, &QTimeEdit::timeChanged, this, &OverlayPresetEditor::scheduleUndo);
    // The slider counts hundredths: 0 to 500 stands for speeds from 0.00 to 5.00, and 250 shows as
    // 2.50x.
    form.animationSpeed->setRange(0, 500);
    connect(form.animationSpeed, &QSlider::valueChanged, this, &OverlayPresetEditor::scheduleUndo);
    connect(form.animationSpeed, &QSlider::valueChanged, this,
        [this](int value) { m_form->animationSpeed->setToolTip(tr("%1x").arg(value / 100.0, 0, 'f', 2)); });
    connect(form.pushButtonApply, &QToolButton::clicked, this, &OverlayPresetEditor::onApply);
    connect(form.pushButtonUndo, &QToolButton::clicked, this, &OverlayPresetEditor::undoStep);
    connect(m_undoStack, &QUndoStack::canUndoChanged, form.pushButtonUndo, &QToolButton::setEnabled);
    // canUndoChanged reports changes only, so the button's first state is set by hand.
    form.pushButtonUndo->setEnabled(false);
    setEnabled(false);

    form.buttonGroup->setExclusive(true);
    // The ids double as page indexes of stackedPanels, since the idToggled slot below passes them
    // on unchanged.
    form.buttonGroup->setId(form.commonSettingsButton, 0);
    form.buttonGroup->setId(form.textSettingsButton, 1);
    form.buttonGroup->setId(form.colorSettingsButton, 2);
    // Whatever the flag: the page of the button that ends up on is the last one shown.
    connect(form.buttonGroup, &QButtonGroup::idToggled, this,
        [this](int id, bool) { m_form->stackedPanels->setCurrentIndex(id); });
}

OverlayPresetEditor::~OverlayPresetEditor()
{
    // An edit in progress is not written back; the undo handler stack drops the destroyed undo stack by itself.
    reset();
    // A scene owns the items in it. The marker is taken back first, so that the delete below is
    // the only one.
    if (m_markerShown && m_scene)
        m_scene->removeItem(m_editMarker);
    delete m_editMarker;
}

void OverlayPresetEditor::setSceneHelper(SceneHelper* scene)
{
    disconnect(m_sceneRectConnection);
    disconnect(m_focusConnection);
    disconnect(m_sceneGoneConnection);
    m_scene = scene;
    if (!scene)
        return;
    m_sceneRectConnection
        = connect(scene->scene(), &QGraphicsScene::sceneRectChanged, this, &OverlayPresetEditor::onSceneRectChanged);
    m_focusConnection
        = connect(scene->scene(), &QGraphicsScene::focusItemChanged, this, &OverlayPresetEditor::onFocusItemChanged);
    // The wrapper's scene, still alive while the wrapper announces its end, would delete the marker with its items.
    QGraphicsScene* graphics = scene->scene();
    m_sceneGoneConnection = connect(scene, &QObject::destroyed, this, [this, graphics]() {
        if (m_markerShown)
            graphics->removeItem(m_editMarker);
        m_markerShown = false;
    });
}

void OverlayPresetEditor::setUndoHandlerStack(Korrin::Util::UndoHandlerStack* stack)
{
    // To be set while no edit is open: edit() pushes onto the handler stack held at its start, and
    // finishEdit() pops from the one held at its end.
    m_undoHandlers = stack;
}

void OverlayPresetEditor::setTimeline(const Timeline::Object* timeline)
{
    observeTimeline(timeline);
}

void OverlayPresetEditor::observeTimeline(const Timeline::Object* timeline)
{
    if (timeline == m_timeline)
        return;
    // Cleared first: forgetting reports the old timeline as emptied, which is no loss of the edited clip.
    const Timeline::Object* previous = m_timeline;
    m_timeline = nullptr;
    if (previous)
        timelineForget(previous);
    m_timeline = timeline;
    if (timeline)
        timelineObserve(timeline);
}

void OverlayPresetEditor::edit(const Timeline::Clip* overlayClip)
{
    // Choosing the edited clip again keeps its undo steps and its changes.
    if (overlayClip && overlayClip == m_clip)
        return;
    if (!overlayClip)
        setEnabled(false);
    // The previous edit is written back before m_clip moves on, because finishEdit() and
    // writeBack() work on m_clip.
    if (m_clip)
        finishEdit(true);
    if (!overlayClip || !overlayClip->overlay) {
        // A clip without a title starts no edit.
        setEnabled(false);
        return;
    }
    m_clip = overlayClip;
    emit editStarted();
    observeTimeline(overlayClip->timeline);
    if (m_undoHandlers)
        m_undoHandlers->push(m_undoStack);

    // Both stay 0 when the timeline has no timing for the clip.
    long long start = 0;
    long long duration = 0;
    if (m_timeline) {
        const auto timing = m_timeline->clips.find(overlayClip);
        if (timing != m_timeline->clips.end()) {
            start = timing->second.timestamp;
            duration = timing->second.duration;
        }
    }
    State initial = State::create();
    initial->preset = *overlayClip->overlay;
    // The items move into the map, numbered from 1. A number stays with its editor for the whole
    // edit, which lets load() find that editor again for an earlier state.
    initial->preset.items.clear();
    initial->sceneTime = start;
    initial->duration = duration;
    int number = 1;
    for (const Overlay::Item& item : overlayClip->overlay->items)
        initial->items[number++] = item;
    // This is the state before any change. store() copies the top state for what it does not read
    // back itself, such as sceneTime.
    m_states.push(initial);

    if (m_timeline)
        takeBackground(m_timeline, start);
    load(initial);
    setEnabled(true);
    if (m_scene && !m_markerShown) {
        m_scene->addItem(m_editMarker);
        m_markerShown = true;
    }
}

void OverlayPresetEditor::finishEdit(bool writeBackEdit)
{
    // clear() drops the steps without undoing them, and with m_undoPending off a late call from
    // the scheduler records nothing.
    m_undoStack->clear();
    m_undoPending = false;
    if (m_undoHandlers)
        m_undoHandlers->pop();
    // Must come before reset(), which deletes the editors it reads. As it reads the controls
    // directly, a change still waiting for its undo step is written back too.
    const State state = store();
    const Timeline::Clip* clip = m_clip;
    if (writeBackEdit && m_timeline && m_timeline->clips.count(clip))
        writeBack(state);
    m_clip = nullptr;
    m_states.clear();
    reset();
    if (m_markerShown && m_scene)
        m_scene->removeItem(m_editMarker);
    m_markerShown = false;
    emit editFinished();
}

void OverlayPresetEditor::writeBack(const State& state)
{
    auto* preset = new Overlay::Preset(state->preset);
    preset->items.clear();
    for (const auto& [number, item] : state->items)
        preset->items.push_back(item);
    {
        auto chain = clipChange(m_clip);
        chain.value->overlay = preset;
    }
    // The clip change may have taken the clip off the timeline's hands; only a clip still there gets its duration.
    if (m_timeline && m_timeline->clips.count(m_clip)) {
        // operator[] would add an entry for a clip that is gone, hence the test above.
        auto chain = timelineChange(m_timeline);
        chain.value->clips[m_clip].duration = state->duration;
    }
}

void OverlayPresetEditor::takeBackground(const Timeline::Object* timeline, long long clipStart)
{
    const Composition::Object* composition = timeline->composition;
    // The background is taken at the composition's marker, or at the clip's start when there is
    // none.
    const long long time = composition && composition->marker ? composition->marker->position : clipStart;
    picture = nullptr;
    const Media::Video* video = timeline;
    // The answer has to arrive in the picture member during publish(): the subscription lasts for
    // that call only, and the pointer is read right after it. The image then belongs to this
    // method, which deletes it on both ways out.
    Message::Details::Subscriber<Media::Video>::subscribe(video);
    Message::Details::Publisher<Composition::SnapshotRequest>::publish(
        Composition::SnapshotRequest(video, time, m_clip->overlay));
    Message::Details::Subscriber<Media::Video>::unsubscribe(video);
    const Types::Image* answer = picture;
    picture = nullptr;
    if (!m_scene) {
        delete answer;
        return;
    }
    if (answer && !answer->isNull()) {
        m_scene->setSceneBackground(QPixmap(*answer));
    } else {
        // No answer, or a null image, gives a black background of the timeline's size.
        QPixmap black(timeline->width, timeline->height);
        black.fill(Qt::black);
        m_scene->setSceneBackground(black);
    }
    delete answer;
}

OverlayPresetEditor::State OverlayPresetEditor::store() const
{
    // A copy, so that the state on the stack stays as it was. The items are then taken from the
    // editors alone.
    State state = m_states.isEmpty() ? State::create() : State::create(*m_states.top());
    state->items.clear();
    for (const auto& [number, editor] : m_editorsByNumber)
        state->items[number] = editor->store();
    const QTime shown = m_form->timeEdit->time();
    // The inverse of timeOfDay(): 00:01:30.500 gives 60000 + 30000 + 500 = 90500.
    state->duration = shown.hour() * 3600000LL + shown.minute() * 60000LL + shown.second() * 1000LL + shown.msec();
    state->preset.scriptSpeed = m_form->animationSpeed->value() / 100.0;
    return state;
}

AbstractItemEditor* OverlayPresetEditor::createItemEditor(int type)
{
    switch (type) {
    case Overlay::Item::TEXT:
        return new TitleEditor(this);
    case Overlay::Item::PICTURE:
        return new SvgEditor(this);
    default:
        return nullptr;
    }
}

void OverlayPresetEditor::load(const State& state)
{
    if (m_guard.isSet() || !state)
        return;
    // Setting the controls below emits their signals; with the guard held, scheduleUndo() and
    // recordItemChange() return at once.
    LoadGuard::Scope hold(m_guard);
    for (const auto& [number, item] : state->items) {
        const auto known = m_editorsByNumber.find(number);
        if (known != m_editorsByNumber.end()) {
            known->second->load(item);
            continue;
        }
        AbstractItemEditor* editor = createItemEditor(item.type);
        if (!editor) {
            LOG(WARNING) << "OverlayPresetEditor: title item " << number << " of type " << item.type
                         << " cannot be edited";
            continue;
        }
        // The helper must be there before edit(), which builds the scene items. The changed signal
        // is connected after it, so building the item is not reported here.
        editor->setSceneHelper(m_scene);
        if (QWidget* page = editor->textSettingsPage())
            m_form->textStackedWidget->addWidget(page);
        if (QWidget* page = editor->colorSettingsPage())
            m_form->colorStackedWidget->addWidget(page);
        editor->edit(&item);
        m_editorsByNumber[number] = editor;
        m_numbersByEditor[editor] = number;
        connect(editor, &AbstractItemEditor::changed, this, &OverlayPresetEditor::recordItemChange);
    }
    m_form->timeEdit->setTime(timeOfDay(state->duration));
    // Rounded, not truncated: 2.3 x 100 is 229.99999999999997 in binary, and a state shown again must read the same.
    m_form->animationSpeed->setValue(qRound(state->preset.scriptSpeed * 100));
    if (m_scene)
        m_scene->setSceneTime(state->sceneTime);
    // Loading can change the items' sizes, so the stacking is worked out again each time.
    updateZOrder();
}

void OverlayPresetEditor::reset()
{
    for (const auto& [number, editor] : m_editorsByNumber) {
        if (QWidget* page = editor->textSettingsPage())
            m_form->textStackedWidget->removeWidget(page);
        if (QWidget* page = editor->colorSettingsPage())
            m_form->colorStackedWidget->removeWidget(page);
        delete editor;
    }
    m_editorsByNumber.clear();
    m_numbersByEditor.clear();
}

void OverlayPresetEditor::updateZOrder()
{
    if (!m_scene)
        return;
    const QList<QGraphicsItem*> items = m_scene->scene()->items(Qt::DescendingOrder);
    std::multimap<long long, QGraphicsItem*> byArea;
    for (QGraphicsItem* item : items) {
        const QRectF bounds = item->sceneBoundingRect();
        const auto key = static_cast<long long>(bounds.width() * bounds.height() + 0.5);
        // Among equal areas the item inserted last comes first.
        byArea.emplace_hint(byArea.lower_bound(key), key, item);
    }
    // The smallest area gets the highest Z value, so that a small item is not buried under a large
    // one: areas of 100, 400 and 900 get 3, 2 and 1.
    qreal z = byArea.size();
    for (const auto& [area, item] : byArea)
        item->setZValue(z--);
}

void OverlayPresetEditor::onSceneRectChanged()
{
    for (const auto& [number, editor] : m_editorsByNumber)
        editor->load(editor->store());
}

void OverlayPresetEditor::onFocusItemChanged(QGraphicsItem* newFocus, QGraphicsItem*, Qt::FocusReason reason)
{
    if (!newFocus || reason != Qt::MouseFocusReason)
        return;
    // The click may have focused a child inside the decorators, while an editor is known by its
    // outermost item.
    QGraphicsItem* top = newFocus->topLevelItem();
    AbstractItemEditor* focused = nullptr;
    for (const auto& [number, editor] : m_editorsByNumber) {
        if (editor->decorator() && editor->decorator() == top) {
            focused = editor;
            break;
        }
    }
    if (!focused)
        return;
    showPages(focused);
}

void OverlayPresetEditor::showPages(AbstractItemEditor* editor)
{
    Ui_OverlayPresetEditor& form = *m_form;
    for (QAbstractButton* button : form.buttonGroup->buttons())
        button->setEnabled(true);
    const auto follow = [&form](QWidget* page, QStackedWidget* stack, QToolButton* button) {
        if (page) {
            stack->setCurrentWidget(page);
            return;
        }
        // The panel is left before its button is disabled. With the text button checked and an
        // editor without a text page, checking the common button unchecks the text button in the
        // exclusive group, and idToggled switches the panel; otherwise the panel would stay on a
        // page this editor does not have.
        if (button->isChecked())
            form.commonSettingsButton->setChecked(true);
        button->setEnabled(false);
    };
    follow(editor->textSettingsPage(), form.textStackedWidget, form.textSettingsButton);
    follow(editor->colorSettingsPage(), form.colorStackedWidget, form.colorSettingsButton);
}

void OverlayPresetEditor::scheduleUndo()
{
    if (m_guard.isSet())
        return;
    LoadGuard::Scope hold(m_guard);
    // The next pushUndo() that records clears this flag, so further calls without a new change add
    // no step.
    m_undoPending = true;
    m_undoScheduler.post();
}

void OverlayPresetEditor::recordItemChange()
{
    // Not left to the scheduler: the end of a text edit comes with the press that starts the next gesture, and a step
    // recorded a moment later would hold that gesture half made.
    if (m_guard.isSet())
        return;
    m_undoPending = true;
    pushUndo();
}

void OverlayPresetEditor::pushUndo()
{
    // Also reached by the scheduler after undoStep has recorded the changes it was asked for.
    if (!m_clip || m_guard.isSet() || !m_undoPending)
        return;
    m_undoPending = false;
    LoadGuard::Scope hold(m_guard);
    // Reads all items and controls, so an item change made while a slider change is still waiting
    // takes both into one step.
    const State state = store();
    // QUndoStack::push() runs the command's redo() at once. A load() called from there meets the
    // held guard and returns, which leaves the items and controls as the user has them. undoStep()
    // calls undo() without the guard, so there load() does its work.
    m_undoStack->push(new OverlayStateCommand(m_states, state, [this](const State&, const State& to) { load(to); }));
}

void OverlayPresetEditor::undoStep()
{
    // A text still being typed, or a change not recorded yet, is the last edit: it becomes a step of its own first,
    // so that Undo takes back exactly that one.
    for (const auto& [number, editor] : m_editorsByNumber)
        editor->finishInPlaceEdit();
    pushUndo();
    m_undoStack->undo();
}

void OverlayPresetEditor::onApply()
{
    // Ending the edit with no next clip writes the title back and disables the editor.
    edit(nullptr);
}

void OverlayPresetEditor::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        m_form->retranslateUi(this);
        // The pages of the item editors are not part of the form, so retranslateUi() does not
        // reach them.
        for (const auto& [number, editor] : m_editorsByNumber)
            editor->retranslate();
    }
    QWidget::changeEvent(event);
}

void OverlayPresetEditor::timelineChanged(
    const Timeline::Object* timeline, const Timeline::Object* old, const Timeline::Object* now)
{
    Timeline::View::timelineChanged(timeline, old, now);
    // The edited clip left the timeline (deleted, or replaced by a project undo): nothing is left to write to.
    if (m_clip && timeline == m_timeline && !now->clips.count(m_clip)) {
        finishEdit(false);
        setEnabled(false);
    }
}

void OverlayPresetEditor::timelineRemoved(const Timeline::Object* timeline)
{
    if (timeline != m_timeline)
        return;
    // Cleared first, so that finishEdit() and the listeners of editFinished no longer find the
    // removed timeline here.
    m_timeline = nullptr;
    if (m_clip) {
        finishEdit(false);
        setEnabled(false);
    }
}

#include "moc_OverlayPresetEditor.cpp"
