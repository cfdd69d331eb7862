/*
 * Drives the page stack and keeps the observed preview records in step with the page shown. A
 * record enters through a setter, is observed here first and then by the scene of its panel. The
 * goto slots for the media, transition and title pages switch the stack first, then clear the
 * targets that do not belong to the new page, and announce the page last. Those announcements
 * follow every call, whereas currentPageChanged follows the stack and stays silent when the page
 * is already current.
 */
#include "WorkspaceWidget.h"

#include "TitleCollectionWidget.h"
#include "TitleScene.h"
#include "TransitionCollectionWidget.h"
#include "TransitionScene.h"
#include "VoiceOverWidget.h"
#include "ui_WorkspaceWidget.h"

#include "Overlay/Preset.h"
#include "Transition/Object.h"

#include <QEvent>

WorkspaceWidget::WorkspaceWidget(QWidget* parent)
    : Message::Details::Agent("WorkspaceWidget", true)
    , QWidget(parent)
    , form(std::make_unique<Ui_WorkspaceWidget>())
{
    // Creates the buttons and the stack, so it comes before the connections. Page changes made
    // while the form is built are therefore not reported.
    form->setupUi(this);
    connect(form->addMediaButton, &QToolButton::clicked, this, &WorkspaceWidget::addFilesRequested);
    connect(form->addDirectoryButton, &QToolButton::clicked, this, &WorkspaceWidget::addDirectoryRequested);
    connect(form->addStockAudioButton, &QToolButton::clicked, this, &WorkspaceWidget::addStockAudioRequested);
    connect(form->stack, &QStackedWidget::currentChanged, this, &WorkspaceWidget::currentPageChanged);
    // The form's own connection has shown the voice-over page by the time these run.
    connect(form->voiceOverButton, &QToolButton::clicked, this, [this](bool) { emit voiceOverPageOpened(true); });
    connect(form->backButton, &QToolButton::clicked, this, [this](bool) { emit voiceOverPageOpened(false); });
}

// Defined here because the header only declares Ui_WorkspaceWidget, and unique_ptr needs the
// complete type to delete it.
WorkspaceWidget::~WorkspaceWidget() = default;

void WorkspaceWidget::init()
{
    form->voiceOverWidget->init();
}

void WorkspaceWidget::setPlayback(const Playback::Object* playback)
{
    form->voiceOverWidget->setPlayback(playback);
}

void WorkspaceWidget::setTimeline(const Timeline::Object* timeline)
{
    form->voiceOverWidget->setTimeline(timeline);
}

template <class T> const Preview::Object<T>* WorkspaceWidget::preview() const
{
    // bindPreview keeps at most one record per kind in this view, so the first entry is the only
    // one.
    const auto& known = Message::View<Preview::Object<T>>::knownObjects();
    return known.empty() ? nullptr : known.begin()->first;
}

template <class T, class Scene> void WorkspaceWidget::bindPreview(const Preview::Object<T>* record, Scene& scene)
{
    // The scene only ever observes the record handed to it from here.
    if (const Preview::Object<T>* old = preview<T>()) {
        // The old record is forgotten before the new one is observed; with both known, preview()
        // could return either. The scene is asked first because it may no longer observe the old
        // record.
        Preview::View<T>::previewForget(old);
        if (scene.previewIsObserved(old))
            scene.previewForget(old);
    }
    if (!record)
        return;
    Preview::View<T>::previewObserve(record);
    scene.previewObserve(record);
}

void WorkspaceWidget::setTransitionPreview(const Preview::Object<Transition::Object>* record)
{
    bindPreview<Transition::Object>(record, *form->transitionCollection->transitionScene);
}

void WorkspaceWidget::setOverlayPreview(const Preview::Object<Overlay::Preset>* record)
{
    bindPreview<Overlay::Preset>(record, *form->tileCollection->titleScene);
}

template <class T> void WorkspaceWidget::clearTarget()
{
    const Preview::Object<T>* record = preview<T>();
    // Without this return a page switch would request a change that alters nothing, or dereference
    // a null record.
    if (!record || !record->target)
        return;
    auto chain = Preview::View<T>::previewChange(record);
    chain.value->target = nullptr;
}

void WorkspaceWidget::gotoAddMediaPage()
{
    form->stack->setCurrentIndex(AddMediaPage);
    clearTarget<Transition::Object>();
    clearTarget<Overlay::Preset>();
    emit addMediaPageOpened();
}

void WorkspaceWidget::gotoTransitionsPage()
{
    form->stack->setCurrentIndex(TransitionsPage);
    clearTarget<Overlay::Preset>();
    emit transitionsPageOpened();
}

void WorkspaceWidget::gotoTitlesPage()
{
    form->stack->setCurrentIndex(TitlesPage);
    clearTarget<Transition::Object>();
    emit titlesPageOpened();
}

void WorkspaceWidget::gotoVoiceOverPage()
{
    // Moves the stack only: voiceOverPageOpened comes from button clicks, and both preview targets
    // stay as they are.
    form->stack->setCurrentIndex(VoiceOverPage);
}

void WorkspaceWidget::restorePage()
{
    // Clicking the button, rather than setting the index, also emits voiceOverPageOpened(false),
    // just as when the user goes back.
    if (form->stack->currentIndex() == VoiceOverPage)
        form->backButton->click();
}

int WorkspaceWidget::currentPage() const
{
    return form->stack->currentIndex();
}

VoiceOverWidget* WorkspaceWidget::voiceOverWidget() const
{
    return form->voiceOverWidget;
}

void WorkspaceWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        form->retranslateUi(this);
    QWidget::changeEvent(event);
}

#include "moc_WorkspaceWidget.cpp"
