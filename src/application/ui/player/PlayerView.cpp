#include "PlayerView.h"

#include "PlayerViewForm.h"

#include "KQt/Scene/GraphicsViewportMouseGuard.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPixmap>
#include <QRegularExpression>

namespace {

constexpr int kLoadingDelayMs = 1000;
constexpr int kFocusCheckMs = 500;

// The full-screen state last reported by fullscreenChanged; unset until the first update takes it from the output.
int& reportedFullScreen()
{
    static int state = -1;
    return state;
}

} // namespace

// The logos are compiled into this static library; a program links their registration only when something refers
// to it. Outside any namespace, as the macro requires.
static void loadPlayerLogos()
{
    Q_INIT_RESOURCE(logos);
}

PlayerView::PlayerView(QWidget* parent)
    : Message::Details::Agent("PlayerView", true)
    , QWidget(parent)
    , m_form(std::make_unique<Ui_PlayerView>())
    , m_loadingTimer(new QTimer(this))
{
    loadPlayerLogos();
    m_form->setupUi(this);
    Message::View<VideoOutput>::doAdd(&m_output, true);
    m_form->sceneView->viewport()->installEventFilter(new GraphicsViewportMouseGuard(this));
    connect(m_form->sceneView, &PlayerSceneView::editModeChanged, this, &PlayerView::updateView);
    FrameRelation::addConnection(&m_output, m_form->playerContainer);
    EventRelation::addConnection(&m_output, this);
    m_form->playerContainer->installEventFilter(this);
    updateView();

    auto* focusTimer = new QTimer(this);
    connect(focusTimer, &QTimer::timeout, this, &PlayerView::fixFocus);
    focusTimer->start(kFocusCheckMs);

    m_loadingTimer->setInterval(kLoadingDelayMs);
    m_loadingTimer->setSingleShot(true);
    m_loadingTimer->setTimerType(Qt::PreciseTimer); // never early: a wait shorter than the delay shows no page
    connect(m_loadingTimer, &QTimer::timeout, this, &PlayerView::showLoadingPage);
    updatePlaceholder();
}

PlayerView::~PlayerView()
{
    FrameRelation::removeConnection(&m_output, m_form->playerContainer);
    EventRelation::removeConnection(&m_output, this);
    Message::View<VideoOutput>::doRemove(&m_output);
    // The device controller may have taken the frame out of the view (full screen): then nobody else deletes it.
    if (!m_form->playerContainer->parent())
        m_form->playerContainer->deleteLater();
}

PlayerSceneView* PlayerView::sceneView() const
{
    return m_form->sceneView;
}

OverlayPresetEditor* PlayerView::overlayEditor() const
{
    return m_form->overlayPresetEditor;
}

QFrame* PlayerView::playerContainer() const
{
    return m_form->playerContainer;
}

int PlayerView::currentPage() const
{
    return m_form->playerStackedWidget->currentIndex();
}

QColor PlayerView::paddingColor() const
{
    QColor color = QColor::fromRgba(m_output.paddingColor);
    color.setAlpha(255);
    return color;
}

void PlayerView::setPaddingColor(const QColor& color)
{
    auto chain = Device::OutputViewBase<Media::Video>::outputChange(&m_output);
    chain.value->paddingColor = color.rgba();
}

void PlayerView::setPlayback(const Playback::Object* playback)
{
    if (m_playback)
        playbackForget(m_playback); // its removal hook clears the pointer and updates the view
    if (playback) {
        auto chain = Device::OutputViewBase<Media::Video>::outputChange(&m_output);
        chain.value->playback = playback;
    }
    m_playback = playback;
    updateView();
    if (playback)
        playbackObserve(playback);
}

void PlayerView::outputChanged()
{
    updateView();
}

void PlayerView::playbackChanged()
{
    updateView();
}

void PlayerView::playbackRemoved()
{
    m_playback = nullptr;
    updateView();
}

void PlayerView::showPage(Page page)
{
    m_form->playerStackedWidget->setCurrentIndex(page);
}

void PlayerView::updateView()
{
    if (reportedFullScreen() < 0)
        reportedFullScreen() = m_output.fullScreen ? 1 : 0;
    if ((reportedFullScreen() == 1) != m_output.fullScreen) {
        reportedFullScreen() = m_output.fullScreen ? 1 : 0;
        emit fullscreenChanged(m_output.fullScreen);
    }

    const bool editMode = m_form->sceneView->editMode();
    if (editMode != lastEditMode) {
        lastEditMode = editMode;
        emit playbackEnabled(!editMode);
    }

    if (editMode) {
        if (currentPage() == ScenePage)
            return;
        m_loadingTimer->stop();
        if (m_playback && m_playback->state == Playback::Object::State::Playing) {
            auto chain = playbackChange(m_playback);
            chain.value->state = Playback::Object::State::Stopped;
        }
        showPage(ScenePage);
        repaint();
        return;
    }

    if (m_output.fullScreen) {
        showPage(EmptyPage); // the video is in the full-screen window: the preview area shows the logo
    } else if (!m_playback || (!m_playback->video && !m_playback->audio)) {
        showPage(EmptyPage);
        m_loadingTimer->stop();
    } else if (m_playback->isWaiting) {
        if (!m_loadingTimer->isActive())
            m_loadingTimer->start();
    } else {
        m_loadingTimer->stop();
        if (m_playback->video)
            showPage(VideoPage);
        else
            showPage(NoVideoPage);
    }
}

void PlayerView::showLoadingPage()
{
    showPage(LoadingPage);
}

void PlayerView::toggleFullScreen()
{
    auto chain = Device::OutputViewBase<Media::Video>::outputChange(&m_output);
    chain.value->fullScreen = !m_output.fullScreen;
}

bool PlayerView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Close) {
        if (m_output.fullScreen)
            QTimer::singleShot(0, this, &PlayerView::toggleFullScreen);
        return false;
    }
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape
        && m_output.fullScreen)
        QTimer::singleShot(0, this, &PlayerView::toggleFullScreen);
    return QWidget::eventFilter(watched, event);
}

void PlayerView::fixFocus()
{
    if (QApplication::activeWindow() != m_form->playerContainer)
        return;
    QObject* root = this;
    while (root->parent())
        root = root->parent();
    if (root->isWidgetType())
        static_cast<QWidget*>(root)->setFocus(Qt::OtherFocusReason);
}

void PlayerView::updatePlaceholder()
{
    // The code comes from a translation catalogue and becomes part of a path: only a plain code is taken. Without a
    // catalogue the key comes back untranslated, and the program speaks its own English.
    QString locale = QCoreApplication::translate("QObject", "currentLocale");
    static const QRegularExpression plainCode(QStringLiteral("^[A-Za-z]{2}_[A-Za-z]{2}$"));
    if (!plainCode.match(locale).hasMatch())
        locale = QStringLiteral("en_US");
    m_form->playerEmptyLabel->setPixmap(QPixmap(QStringLiteral(":/icons/Player/player_logo_%1.png").arg(locale)));
}

void PlayerView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        m_form->retranslateUi(this);
        updatePlaceholder();
    }
    QWidget::changeEvent(event);
}

#include "moc_PlayerView.cpp"
