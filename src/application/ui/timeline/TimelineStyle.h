// TimelineStyle: the look of the timeline as the scene and its items read it, value by value at each use. The
// timeline's graphics view implements it from the properties that the application's style sheet sets. A pure
// interface: no data; it is never deleted through this type.
#pragma once

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QtPlugin>

// Names each colour, picture, font and measure of the timeline as one const getter without
// arguments, so drawing code depends on no particular view class. Items ask for a value at the
// moment they need it and, as the title clips and track headers show, test for a missing style
// first: the former then answer with a null pixmap or an invalid colour, the latter draw nothing.
// Since all getters are pure virtual, a new one must be implemented by every concrete style before
// the program builds again.
class TimelineStyle
{
public:
    virtual QColor sceneBackground() const = 0;
    virtual QPixmap invitationPixmap() const = 0;
    virtual QColor vDelimiterLineColor() const = 0;
    // The header pixmaps hold two pictures side by side: TrackHeaderItem draws the left half at
    // rest and the right half while a selectable header is hovered. A single picture would be cut
    // in two.
    virtual QPixmap audioHeaderPixmap() const = 0;
    virtual QPixmap linkedAudioHeaderPixmap() const = 0;
    virtual QPixmap videoHeaderPixmap() const = 0;
    virtual QPixmap titleHeaderPixmap() const = 0;
    virtual QColor hDelimiterColor() const = 0;
    virtual QColor hDelimiterBorderColor() const = 0;
    virtual QColor videoClipNormalBg() const = 0;
    virtual QColor videoClipHoverBg() const = 0;
    virtual QColor videoClipPressedBg() const = 0;
    virtual QColor videoClipSelectedBg() const = 0;
    virtual QColor audioClipNormalBg() const = 0;
    virtual QColor audioClipHoverBg() const = 0;
    virtual QColor audioClipPressedBg() const = 0;
    virtual QColor audioClipSelectedBg() const = 0;
    virtual QColor freeAudioClipNormalBg() const = 0;
    virtual QColor freeAudioClipHoverBg() const = 0;
    virtual QColor freeAudioClipPressedBg() const = 0;
    virtual QColor freeAudioClipSelectedBg() const = 0;
    virtual QColor titleClipNormalBg() const = 0;
    virtual QColor titleClipHoverBg() const = 0;
    virtual QColor titleClipPressedBg() const = 0;
    virtual QColor titleClipSelectedBg() const = 0;
    virtual QPixmap leftResizeHandle() const = 0;
    // The small handles serve the title clips, whose rows are only 24 high.
    virtual QPixmap leftResizeHandleSmall() const = 0;
    virtual QPixmap rightResizeHandle() const = 0;
    virtual QPixmap rightResizeHandleSmall() const = 0;
    // Also fills a hovered track header, so changing it affects more than clip borders.
    virtual QColor clipBorderColor() const = 0;
    virtual QPixmap audioClipIcon() const = 0;
    virtual QPixmap audioClipBrokenIcon() const = 0;
    virtual QPixmap videoBrokenPreview() const = 0;
    virtual QColor videoPreviewOutline() const = 0;
    virtual int audioHeaderHeight() const = 0;
    virtual int videoHeaderHeight() const = 0;
    virtual int titleHeaderHeight() const = 0;
    virtual int audioClipHeight() const = 0;
    virtual int videoClipHeight() const = 0;
    virtual int titleClipHeight() const = 0;
    // The panel passes the view's value on to the ruler, whose start must match that of the scene.
    virtual int sceneBeginPadding() const = 0;
    virtual int invitationIndent() const = 0;
    virtual int leftContentIndent() const = 0;
    virtual int topContentIndent() const = 0;
    virtual int bottomContentIndent() const = 0;
    virtual int rightContentIndent() const = 0;
    virtual QColor fontColor() const = 0;
    virtual QFont textFont() const = 0;
    virtual QColor audioLinkColor() const = 0;
    virtual QColor titleLinkColor() const = 0;
    virtual int paintedRectVertIndent() const = 0;
    virtual int paintedRectHorIndent() const = 0;
    virtual QColor markerBackgroundColor() const = 0;
    virtual QColor placeholderBorderColor() const = 0;
    virtual QColor rectangleSelectionAreaColor() const = 0;
    virtual QPixmap transitionIcon() const = 0;
    virtual QColor leftSideTransitionAreaColor() const = 0;
    virtual QColor rightSideTransitionAreaColor() const = 0;
    virtual QColor transitionRectStrokeColor() const = 0;
    virtual int mouseAnchorArea() const = 0;
    virtual int multiTrackLevelHeight() const = 0;
    virtual QColor placeholderLineColor() const = 0;
    virtual int placeholderLineWidth() const = 0;
    virtual int autoscrollSpeed() const = 0;
    virtual int autoscrollMargin() const = 0;
    virtual int autoscrollDropMargin() const = 0;
    virtual QPixmap effectsIndicatorPixmap() const = 0;
    virtual QPixmap speedIndicatorPixmap() const = 0;
    virtual QColor fakeAudioClipBg() const = 0;

protected:
    // Protected and not virtual: deleting through a TimelineStyle pointer does not compile, so the
    // implementing object is destroyed through its own class.
    ~TimelineStyle() = default;
};

// Lets qobject_cast find this interface on a QObject whose class lists it in Q_INTERFACES. The
// string is the key of that lookup and must differ from that of other interfaces.
Q_DECLARE_INTERFACE(TimelineStyle, "TimelineStyle")
