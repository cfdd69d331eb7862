// The form of the timeline panel: the ruler across the top (20 pixels high, starting after the 76-pixel column of
// the track headers) and the graphics view below it, which takes all remaining height.
#pragma once

#include "TimelineGraphicsView.h"
#include "TimelineRuler.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QVBoxLayout>

// Builds the widget tree of the panel and keeps plain pointers to its parts. setupUi() must run
// once before any pointer is used, as they are null until then. The widgets and layouts are owned
// by their Qt parents, so destroying this object frees none of them. retranslateUi() ends the
// set-up and can be called again after a change of language.
class Ui_TimelineWidget
{
public:
    QVBoxLayout* verticalLayout = nullptr;
    QFrame* rulerBackgroundFrame = nullptr;
    QGridLayout* gridLayout_3 = nullptr;
    TimelineRuler* ruler = nullptr;
    TimelineGraphicsView* timelineView = nullptr;

    void setupUi(QFrame* TimelineWidget)
    {
        // A name the caller has already given is kept, so style sheet rules written for it go on
        // working.
        if (TimelineWidget->objectName().isEmpty())
            TimelineWidget->setObjectName(QStringLiteral("TimelineWidget"));
        TimelineWidget->resize(963, 402);
        TimelineWidget->setLineWidth(0);

        verticalLayout = new QVBoxLayout(TimelineWidget);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setSpacing(0);
        verticalLayout->setContentsMargins(0, 0, 0, 0);

        rulerBackgroundFrame = new QFrame(TimelineWidget);
        rulerBackgroundFrame->setObjectName(QStringLiteral("rulerBackgroundFrame"));
        rulerBackgroundFrame->setSizePolicy(QSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed));
        rulerBackgroundFrame->setFrameShape(QFrame::NoFrame);
        rulerBackgroundFrame->setFrameShadow(QFrame::Raised);
        rulerBackgroundFrame->setLineWidth(0);
        gridLayout_3 = new QGridLayout(rulerBackgroundFrame);
        gridLayout_3->setObjectName(QStringLiteral("gridLayout_3"));
        gridLayout_3->setSpacing(0);
        // The left margin is the only thing that moves the ruler off the panel's edge.
        // TimelineWidget::updateSpacing() reads the resulting position and passes it to the scene,
        // so a change here also moves the scene's header space.
        gridLayout_3->setContentsMargins(76, 0, 0, 0);
        ruler = new TimelineRuler(rulerBackgroundFrame);
        ruler->setObjectName(QStringLiteral("ruler"));
        ruler->setSizePolicy(QSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed));
        // Equal minimum and maximum heights fix the ruler at 20 pixels. The large maximum width is
        // Qt's own value for no limit.
        ruler->setMinimumSize(QSize(0, 20));
        ruler->setMaximumSize(QSize(16777215, 20));
        gridLayout_3->addWidget(ruler, 0, 0, 1, 1);
        verticalLayout->addWidget(rulerBackgroundFrame);

        timelineView = new TimelineGraphicsView(TimelineWidget);
        timelineView->setObjectName(QStringLiteral("timelineView"));
        timelineView->setSizePolicy(QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred));
        timelineView->setMouseTracking(true);
        timelineView->setFrameShape(QFrame::NoFrame);
        timelineView->setLineWidth(0);
        timelineView->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        timelineView->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        // Qt centres a scene smaller than its view by default; this keeps a short timeline at the
        // left and top, in line with the ruler.
        timelineView->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // The view does not move its scroll position by itself when its transformation changes.
        timelineView->setTransformationAnchor(QGraphicsView::NoAnchor);
        verticalLayout->addWidget(timelineView);
        // Index 1 is the view, because the ruler's frame was added first. A widget inserted before
        // it would take over the stretch.
        verticalLayout->setStretch(1, 1);

        retranslateUi(TimelineWidget);
    }

    void retranslateUi(QFrame* TimelineWidget) { TimelineWidget->setWindowTitle(QString()); }
};
