// The form of the preview area: a stack of five pages, the logo placeholder, the audio-only page, the video page
// whose frame receives the video window, the "Loading..." page and the title-editing page (the title editor's strip
// above the scene view).
#pragma once

#include "OverlayPresetEditor.h"
#include "PlayerSceneView.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWidget>

// Holds plain pointers to the widgets and layouts that setupUi creates. The Qt parent tree owns
// them, so destroying this object deletes no widget. They are null until setupUi has run, which
// must therefore come before retranslateUi and before any use of the members.
class Ui_PlayerView
{
public:
    QGridLayout* gridLayout_4 = nullptr;
    QStackedWidget* playerStackedWidget = nullptr;
    QWidget* emptyPage = nullptr;
    QGridLayout* gridLayout_2 = nullptr;
    QLabel* playerEmptyLabel = nullptr;
    QWidget* noVideoPage = nullptr;
    QGridLayout* gridLayout = nullptr;
    QLabel* playerNoVideoLabel = nullptr;
    QWidget* videoPage = nullptr;
    QVBoxLayout* verticalLayout_2 = nullptr;
    QFrame* playerContainer = nullptr;
    QVBoxLayout* verticalLayout_3 = nullptr;
    QWidget* loadingPage = nullptr;
    QGridLayout* gridLayout_3 = nullptr;
    QLabel* playerLoadingLabel = nullptr;
    QWidget* scenePage = nullptr;
    QVBoxLayout* verticalLayout_4 = nullptr;
    OverlayPresetEditor* overlayPresetEditor = nullptr;
    PlayerSceneView* sceneView = nullptr;

    // Builds the tree from the outside in and adds the pages in the order that PlayerView::Page
    // numbers them: logo 0, audio only 1, video 2, loading 3, scene 4. PlayerView passes those
    // values straight to setCurrentIndex, so a page added, dropped or moved here needs the same
    // change in the enum.
    void setupUi(QWidget* PlayerView)
    {
        // A name the caller has already given is kept, since style sheets and object lookups may
        // go by it.
        if (PlayerView->objectName().isEmpty())
            PlayerView->setObjectName(QStringLiteral("PlayerView"));
        PlayerView->resize(585, 513);
        gridLayout_4 = new QGridLayout(PlayerView);
        gridLayout_4->setObjectName(QStringLiteral("gridLayout_4"));
        gridLayout_4->setContentsMargins(0, 0, 0, 0);
        playerStackedWidget = new QStackedWidget(PlayerView);
        playerStackedWidget->setObjectName(QStringLiteral("playerStackedWidget"));

        // A page with one label centred between spacers.
        const auto labelPage = [&](QWidget*& page, const char* pageName, QGridLayout*& layout, const char* layoutName,
                                   QLabel*& label, const char* labelName) {
            // Created without a parent; addWidget at the end of the lambda hands the page to the
            // stack, which then owns it. The pointer parameters are references, so these
            // assignments fill the class members.
            page = new QWidget();
            page->setObjectName(QString::fromLatin1(pageName));
            layout = new QGridLayout(page);
            layout->setObjectName(QString::fromLatin1(layoutName));
            layout->setSpacing(0);
            layout->setContentsMargins(0, 0, 0, 0);
            // The four expanding spacers form a cross around the label in cell (1, 1) of a 3 x 3
            // grid. They share the spare room evenly on opposite sides, which keeps the label in
            // the middle at its own size.
            layout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 0, 1);
            layout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 0);
            label = new QLabel(page);
            label->setObjectName(QString::fromLatin1(labelName));
            label->setAlignment(Qt::AlignCenter);
            layout->addWidget(label, 1, 1);
            layout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 2);
            layout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 2, 1);
            playerStackedWidget->addWidget(page);
        };
        labelPage(emptyPage, "emptyPage", gridLayout_2, "gridLayout_2", playerEmptyLabel, "playerEmptyLabel");
        labelPage(noVideoPage, "noVideoPage", gridLayout, "gridLayout", playerNoVideoLabel, "playerNoVideoLabel");

        videoPage = new QWidget();
        videoPage->setObjectName(QStringLiteral("videoPage"));
        verticalLayout_2 = new QVBoxLayout(videoPage);
        verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
        verticalLayout_2->setSpacing(0);
        verticalLayout_2->setContentsMargins(0, 0, 0, 0);
        // PlayerView relates this frame to its video output and installs its event filter on it.
        // The frame can be taken out of the page for full screen, and PlayerView's destructor
        // deletes it itself if it has no parent then.
        playerContainer = new QFrame(videoPage);
        playerContainer->setObjectName(QStringLiteral("playerContainer"));
        playerContainer->setFrameShape(QFrame::NoFrame);
        playerContainer->setFrameShadow(QFrame::Raised);
        playerContainer->setLineWidth(0);
        // Stays empty here; with no margins or spacing, a widget put into it covers the whole
        // frame.
        verticalLayout_3 = new QVBoxLayout(playerContainer);
        verticalLayout_3->setObjectName(QStringLiteral("verticalLayout_3"));
        verticalLayout_3->setSpacing(0);
        verticalLayout_3->setContentsMargins(0, 0, 0, 0);
        verticalLayout_2->addWidget(playerContainer);
        playerStackedWidget->addWidget(videoPage);

        // Has to stay between the video and scene pages, because its place in this sequence is
        // what makes its index 3.
        labelPage(loadingPage, "loadingPage", gridLayout_3, "gridLayout_3", playerLoadingLabel, "playerLoadingLabel");

        scenePage = new QWidget();
        scenePage->setObjectName(QStringLiteral("scenePage"));
        verticalLayout_4 = new QVBoxLayout(scenePage);
        verticalLayout_4->setObjectName(QStringLiteral("verticalLayout_4"));
        verticalLayout_4->setSpacing(0);
        verticalLayout_4->setContentsMargins(0, 0, 0, 0);
        overlayPresetEditor = new OverlayPresetEditor(scenePage);
        overlayPresetEditor->setObjectName(QStringLiteral("overlayPresetEditor"));
        verticalLayout_4->addWidget(overlayPresetEditor);
        sceneView = new PlayerSceneView(scenePage);
        sceneView->setObjectName(QStringLiteral("sceneView"));
        sceneView->setFrameShape(QFrame::NoFrame);
        sceneView->setFrameShadow(QFrame::Plain);
        sceneView->setLineWidth(0);
        sceneView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        sceneView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Stretch 1 against the editor's default of 0 gives the spare height to the scene view,
        // while the editor strip above stays near its preferred height.
        verticalLayout_4->addWidget(sceneView, 1);
        playerStackedWidget->addWidget(scenePage);

        gridLayout_4->addWidget(playerStackedWidget, 0, 0);
        // Runs only after the three label pages exist, because it writes to their labels.
        retranslateUi(PlayerView);
        playerStackedWidget->setCurrentIndex(0);
    }

    // Called again by PlayerView when the language changes. Setting a text on a QLabel clears its
    // pixmap, so the logo has to be set again after each call, as PlayerView does with
    // updatePlaceholder.
    void retranslateUi(QWidget* PlayerView)
    {
        PlayerView->setWindowTitle(QString());
        playerEmptyLabel->setText(QString());
        playerNoVideoLabel->setText(QString());
        playerLoadingLabel->setText(QCoreApplication::translate("PlayerView", "Loading..."));
    }
};
