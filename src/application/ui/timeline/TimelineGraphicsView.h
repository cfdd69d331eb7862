// TimelineGraphicsView: the graphics view of the timeline panel. It shows the timeline scene, routes the mouse wheel
// (plain: through time; Shift alone: vertically; Control alone: a zoom step through scaleChanged), turns the arrow
// keys into keyboard steps of the scene (the key press stays unaccepted, so the parents see it too), and carries the
// timeline's look as style-sheet properties, which the scene and its items read through TimelineStyle.
// A viewport mouse guard keeps the mouse with the viewport from a left press to its release. GUI thread only.
#pragma once

#include "TimelineStyle.h"

#include <QGraphicsView>

// One object plays two roles: the widget on screen and the source of the look. Values come in
// through the property setters, rest in the fields below and go out through the TimelineStyle
// getters. QGraphicsView has to stay the first base, because moc expects the QObject side first.
// Until a setter runs, numbers are 0, colours are invalid and pixmaps are null, and no getter puts
// a default in their place. Apart from the invitation picture, each style value has a field, a
// getter, a setter and a Q_PROPERTY line; a new one needs all of them, plus a virtual getter in
// TimelineStyle.
class TimelineGraphicsView : public QGraphicsView, public TimelineStyle
{
    Q_OBJECT
    Q_INTERFACES(TimelineStyle)
    // Style properties, set by the application's style sheet (qproperty-<name>).
    Q_PROPERTY(QColor sceneBackground READ sceneBackground WRITE setSceneBackground)
    Q_PROPERTY(QString invitationPixmapTpl READ invitationPixmapTpl WRITE setInvitationPixmapTpl)
    Q_PROPERTY(QColor vDelimiterLineColor READ vDelimiterLineColor WRITE setVDelimiterLineColor)
    Q_PROPERTY(QPixmap audioHeaderPixmap READ audioHeaderPixmap WRITE setAudioHeaderPixmap)
    Q_PROPERTY(QPixmap linkedAudioHeaderPixmap READ linkedAudioHeaderPixmap WRITE setLinkedAudioHeaderPixmap)
    Q_PROPERTY(QPixmap videoHeaderPixmap READ videoHeaderPixmap WRITE setVideoHeaderPixmap)
    Q_PROPERTY(QPixmap titleHeaderPixmap READ titleHeaderPixmap WRITE setTitleHeaderPixmap)
    Q_PROPERTY(QColor hDelimiterColor READ hDelimiterColor WRITE setHDelimiterColor)
    Q_PROPERTY(QColor hDelimiterBorderColor READ hDelimiterBorderColor WRITE setHDelimiterBorderColor)
    Q_PROPERTY(QColor videoClipNormalBg READ videoClipNormalBg WRITE setVideoClipNormalBg)
    Q_PROPERTY(QColor videoClipHoverBg READ videoClipHoverBg WRITE setVideoClipHoverBg)
    Q_PROPERTY(QColor videoClipPressedBg READ videoClipPressedBg WRITE setVideoClipPressedBg)
    Q_PROPERTY(QColor videoClipSelectedBg READ videoClipSelectedBg WRITE setVideoClipSelectedBg)
    Q_PROPERTY(QColor audioClipNormalBg READ audioClipNormalBg WRITE setAudioClipNormalBg)
    Q_PROPERTY(QColor audioClipHoverBg READ audioClipHoverBg WRITE setAudioClipHoverBg)
    Q_PROPERTY(QColor audioClipPressedBg READ audioClipPressedBg WRITE setAudioClipPressedBg)
    Q_PROPERTY(QColor audioClipSelectedBg READ audioClipSelectedBg WRITE setAudioClipSelectedBg)
    Q_PROPERTY(QColor titleClipNormalBg READ titleClipNormalBg WRITE setTitleClipNormalBg)
    Q_PROPERTY(QColor titleClipHoverBg READ titleClipHoverBg WRITE setTitleClipHoverBg)
    Q_PROPERTY(QColor titleClipPressedBg READ titleClipPressedBg WRITE setTitleClipPressedBg)
    Q_PROPERTY(QColor titleClipSelectedBg READ titleClipSelectedBg WRITE setTitleClipSelectedBg)
    Q_PROPERTY(QColor freeAudioClipNormalBg READ freeAudioClipNormalBg WRITE setFreeAudioClipNormalBg)
    Q_PROPERTY(QColor freeAudioClipHoverBg READ freeAudioClipHoverBg WRITE setFreeAudioClipHoverBg)
    Q_PROPERTY(QColor freeAudioClipPressedBg READ freeAudioClipPressedBg WRITE setFreeAudioClipPressedBg)
    Q_PROPERTY(QColor freeAudioClipSelectedBg READ freeAudioClipSelectedBg WRITE setFreeAudioClipSelectedBg)
    Q_PROPERTY(QPixmap leftResizeHandle READ leftResizeHandle WRITE setLeftResizeHandle)
    Q_PROPERTY(QPixmap leftResizeHandleSmall READ leftResizeHandleSmall WRITE setLeftResizeHandleSmall)
    Q_PROPERTY(QPixmap rightResizeHandle READ rightResizeHandle WRITE setRightResizeHandle)
    Q_PROPERTY(QPixmap rightResizeHandleSmall READ rightResizeHandleSmall WRITE setRightResizeHandleSmall)
    Q_PROPERTY(QColor clipBorderColor READ clipBorderColor WRITE setClipBorderColor)
    Q_PROPERTY(QPixmap audioClipIcon READ audioClipIcon WRITE setAudioClipIcon)
    Q_PROPERTY(QPixmap audioClipBrokenIcon READ audioClipBrokenIcon WRITE setAudioClipBrokenIcon)
    Q_PROPERTY(QPixmap videoBrokenPreview READ videoBrokenPreview WRITE setVideoBrokenPreview)
    Q_PROPERTY(QColor videoPreviewOutline READ videoPreviewOutline WRITE setVideoPreviewOutline)
    Q_PROPERTY(int audioHeaderHeight READ audioHeaderHeight WRITE setAudioHeaderHeight)
    Q_PROPERTY(int videoHeaderHeight READ videoHeaderHeight WRITE setVideoHeaderHeight)
    Q_PROPERTY(int titleHeaderHeight READ titleHeaderHeight WRITE setTitleHeaderHeight)
    Q_PROPERTY(int audioClipHeight READ audioClipHeight WRITE setAudioClipHeight)
    Q_PROPERTY(int videoClipHeight READ videoClipHeight WRITE setVideoClipHeight)
    Q_PROPERTY(int titleClipHeight READ titleClipHeight WRITE setTitleClipHeight)
    Q_PROPERTY(int sceneBeginPadding READ sceneBeginPadding WRITE setSceneBeginPadding)
    Q_PROPERTY(int invitationIndent READ invitationIndent WRITE setInvitationIndent)
    Q_PROPERTY(int leftContentIndent READ leftContentIndent WRITE setLeftContentIndent)
    Q_PROPERTY(int topContentIndent READ topContentIndent WRITE setTopContentIndent)
    Q_PROPERTY(int bottomContentIndent READ bottomContentIndent WRITE setBottomContentIndent)
    Q_PROPERTY(int rightContentIndent READ rightContentIndent WRITE setRightContentIndent)
    Q_PROPERTY(QColor fontColor READ fontColor WRITE setFontColor)
    Q_PROPERTY(QFont textFont READ textFont WRITE setTextFont)
    Q_PROPERTY(QColor audioLinkColor READ audioLinkColor WRITE setAudioLinkColor)
    Q_PROPERTY(QColor titleLinkColor READ titleLinkColor WRITE setTitleLinkColor)
    Q_PROPERTY(int paintedRectVertIndent READ paintedRectVertIndent WRITE setPaintedRectVertIndent)
    Q_PROPERTY(int paintedRectHorIndent READ paintedRectHorIndent WRITE setPaintedRectHorIndent)
    Q_PROPERTY(QColor markerBackgroundColor READ markerBackgroundColor WRITE setMarkerBackgroundColor)
    Q_PROPERTY(QColor placeholderBorderColor READ placeholderBorderColor WRITE setPlaceholderBorderColor)
    Q_PROPERTY(QColor rectangleSelectionAreaColor READ rectangleSelectionAreaColor WRITE setRectangleSelectionAreaColor)
    Q_PROPERTY(QPixmap transitionIcon READ transitionIcon WRITE setTransitionIcon)
    Q_PROPERTY(QColor leftSideTransitionAreaColor READ leftSideTransitionAreaColor WRITE setLeftSideTransitionAreaColor)
    Q_PROPERTY(
        QColor rightSideTransitionAreaColor READ rightSideTransitionAreaColor WRITE setRightSideTransitionAreaColor)
    Q_PROPERTY(QColor transitionRectStrokeColor READ transitionRectStrokeColor WRITE setTransitionRectStrokeColor)
    Q_PROPERTY(int mouseAnchorArea READ mouseAnchorArea WRITE setMouseAnchorArea)
    Q_PROPERTY(int multiTrackLevelHeight READ multiTrackLevelHeight WRITE setMultiTrackLevelHeight)
    Q_PROPERTY(QColor placeholderLineColor READ placeholderLineColor WRITE setPlaceholderLineColor)
    Q_PROPERTY(int placeholderLineWidth READ placeholderLineWidth WRITE setPlaceholderLineWidth)
    Q_PROPERTY(int autoscrollSpeed READ autoscrollSpeed WRITE setAutoscrollSpeed)
    Q_PROPERTY(int autoscrollMargin READ autoscrollMargin WRITE setAutoscrollMargin)
    Q_PROPERTY(int autoscrollDropMargin READ autoscrollDropMargin WRITE setAutoscrollDropMargin)
    Q_PROPERTY(QPixmap effectsIndicatorPixmap READ effectsIndicatorPixmap WRITE setEffectsIndicatorPixmap)
    Q_PROPERTY(QPixmap speedIndicatorPixmap READ speedIndicatorPixmap WRITE setSpeedIndicatorPixmap)
    Q_PROPERTY(QColor fakeAudioClipBg READ fakeAudioClipBg WRITE setFakeAudioClipBg)

public:
    // No scene is attached here, and until a TimelineScene is set the arrow keys do nothing.
    explicit TimelineGraphicsView(QWidget* parent = nullptr);

    // Built from invitationPixmapTpl with the language code in place of "%1"; null while the template is empty.
    QColor sceneBackground() const override { return m_sceneBackground; }
    // Const, yet a call may load a picture: the result goes into the two mutable fields at the end
    // of the class.
    QPixmap invitationPixmap() const override;
    // The property's READ entry calls this getter by name, so the two have to be renamed together.
    QColor vDelimiterLineColor() const override { return m_vDelimiterLineColor; }
    // Returned by value at little cost, since copies of a QPixmap share their pixel data.
    QPixmap audioHeaderPixmap() const override { return m_audioHeaderPixmap; }
    // Separate from audioHeaderPixmap with no fallback between them: a theme that sets one still
    // gets a null pixmap from the other.
    QPixmap linkedAudioHeaderPixmap() const override { return m_linkedAudioHeaderPixmap; }
    // The picture does not determine videoHeaderHeight; a theme with a taller picture has to set
    // the height as well.
    QPixmap videoHeaderPixmap() const override { return m_videoHeaderPixmap; }
    QPixmap titleHeaderPixmap() const override { return m_titleHeaderPixmap; }
    // Not derived from hDelimiterBorderColor, nor the other way round, so a theme sets both.
    QColor hDelimiterColor() const override { return m_hDelimiterColor; }
    QColor hDelimiterBorderColor() const override { return m_hDelimiterBorderColor; }
    // The video backgrounds are four independent values. The caller picks the one for the clip's
    // state; nothing is blended or chosen here.
    QColor videoClipNormalBg() const override { return m_videoClipNormalBg; }
    QColor videoClipHoverBg() const override { return m_videoClipHoverBg; }
    QColor videoClipPressedBg() const override { return m_videoClipPressedBg; }
    // No order of precedence is kept here: for a clip that is both selected and hovered, the
    // caller decides which colour wins.
    QColor videoClipSelectedBg() const override { return m_videoClipSelectedBg; }
    // An unset state does not fall back to the normal colour; it comes back as an invalid QColor.
    QColor audioClipNormalBg() const override { return m_audioClipNormalBg; }
    QColor audioClipHoverBg() const override { return m_audioClipHoverBg; }
    QColor audioClipPressedBg() const override { return m_audioClipPressedBg; }
    QColor audioClipSelectedBg() const override { return m_audioClipSelectedBg; }
    // A second audio set beside the audioClip colours. Changing one set leaves the other as it
    // was.
    QColor freeAudioClipNormalBg() const override { return m_freeAudioClipNormalBg; }
    QColor freeAudioClipHoverBg() const override { return m_freeAudioClipHoverBg; }
    QColor freeAudioClipPressedBg() const override { return m_freeAudioClipPressedBg; }
    QColor freeAudioClipSelectedBg() const override { return m_freeAudioClipSelectedBg; }
    // As with the other sets, the four values are stored one by one, so a theme may replace a
    // single state.
    QColor titleClipNormalBg() const override { return m_titleClipNormalBg; }
    QColor titleClipHoverBg() const override { return m_titleClipHoverBg; }
    QColor titleClipPressedBg() const override { return m_titleClipPressedBg; }
    QColor titleClipSelectedBg() const override { return m_titleClipSelectedBg; }
    // The handle pictures are four separate pixmaps, and the caller chooses both the side and the
    // size.
    QPixmap leftResizeHandle() const override { return m_leftResizeHandle; }
    // Not scaled down from leftResizeHandle: it is a picture of its own and has to be set on its
    // own.
    QPixmap leftResizeHandleSmall() const override { return m_leftResizeHandleSmall; }
    // Not mirrored from the left handle, so the two sides may differ in shape and width.
    QPixmap rightResizeHandle() const override { return m_rightResizeHandle; }
    QPixmap rightResizeHandleSmall() const override { return m_rightResizeHandleSmall; }
    // A single border colour, whereas the clip backgrounds come in four sets of four.
    QColor clipBorderColor() const override { return m_clipBorderColor; }
    QPixmap audioClipIcon() const override { return m_audioClipIcon; }
    // Stays null if only audioClipIcon is set; the ordinary icon does not stand in for it.
    QPixmap audioClipBrokenIcon() const override { return m_audioClipBrokenIcon; }
    // A null pixmap here means that the theme gave no picture, and painting it draws nothing.
    QPixmap videoBrokenPreview() const override { return m_videoBrokenPreview; }
    QColor videoPreviewOutline() const override { return m_videoPreviewOutline; }
    // 0 is also the value before any style is applied, so a reader cannot tell an unset height
    // from a height of 0.
    int audioHeaderHeight() const override { return m_audioHeaderHeight; }
    int videoHeaderHeight() const override { return m_videoHeaderHeight; }
    int titleHeaderHeight() const override { return m_titleHeaderHeight; }
    // Not the row height of a MultiTape, which comes from multiTrackLevelHeight.
    int audioClipHeight() const override { return m_audioClipHeight; }
    int videoClipHeight() const override { return m_videoClipHeight; }
    int titleClipHeight() const override { return m_titleClipHeight; }
    // TimelineRuler holds a padding of its own, set through setBeginPadding(); a new value here
    // does not reach it by itself.
    int sceneBeginPadding() const override { return m_sceneBeginPadding; }
    int invitationIndent() const override { return m_invitationIndent; }
    // The four content indents are independent, and no getter adds them up or limits them to the
    // size of the view.
    int leftContentIndent() const override { return m_leftContentIndent; }
    int topContentIndent() const override { return m_topContentIndent; }
    int bottomContentIndent() const override { return m_bottomContentIndent; }
    int rightContentIndent() const override { return m_rightContentIndent; }
    QColor fontColor() const override { return m_fontColor; }
    // Before a theme sets it, this is a default-constructed QFont, which means the application's
    // default font.
    QFont textFont() const override { return m_textFont; }
    // Kept apart from titleLinkColor, so the two can be told apart by colour.
    QColor audioLinkColor() const override { return m_audioLinkColor; }
    QColor titleLinkColor() const override { return m_titleLinkColor; }
    // The vertical and horizontal indents are two values; neither is used for the other when it is
    // left at 0.
    int paintedRectVertIndent() const override { return m_paintedRectVertIndent; }
    int paintedRectHorIndent() const override { return m_paintedRectHorIndent; }
    QColor markerBackgroundColor() const override { return m_markerBackgroundColor; }
    QColor placeholderBorderColor() const override { return m_placeholderBorderColor; }
    // The alpha channel is part of the colour, so a see-through area needs it in the value that
    // the theme sets.
    QColor rectangleSelectionAreaColor() const override { return m_rectangleSelectionAreaColor; }
    QPixmap transitionIcon() const override { return m_transitionIcon; }
    // The left and right transition colours are set separately, so one side can change without the
    // other.
    QColor leftSideTransitionAreaColor() const override { return m_leftSideTransitionAreaColor; }
    QColor rightSideTransitionAreaColor() const override { return m_rightSideTransitionAreaColor; }
    QColor transitionRectStrokeColor() const override { return m_transitionRectStrokeColor; }
    // Returned as stored, so any lower limit for a usable area is up to the reader.
    int mouseAnchorArea() const override { return m_mouseAnchorArea; }
    // MultiTape::levelHeight() asks for this on each call, so a new value counts from the next
    // question on. Its fallback to the StickyMultiLine height applies only when there is no style
    // at all: a value of 0 here gives rows of height 0.
    int multiTrackLevelHeight() const override { return m_multiTrackLevelHeight; }
    QColor placeholderLineColor() const override { return m_placeholderLineColor; }
    // An integer width: fractions of a unit cannot be expressed through this property.
    int placeholderLineWidth() const override { return m_placeholderLineWidth; }
    int autoscrollSpeed() const override { return m_autoscrollSpeed; }
    // Separate from autoscrollDropMargin, so the two margins may differ.
    int autoscrollMargin() const override { return m_autoscrollMargin; }
    int autoscrollDropMargin() const override { return m_autoscrollDropMargin; }
    QPixmap effectsIndicatorPixmap() const override { return m_effectsIndicatorPixmap; }
    QPixmap speedIndicatorPixmap() const override { return m_speedIndicatorPixmap; }
    // Not taken from the audioClip or freeAudioClip backgrounds, so it has to be set along with
    // them.
    QColor fakeAudioClipBg() const override { return m_fakeAudioClipBg; }
    // Not an override: readers of the style get the finished picture, while the raw template
    // serves the property's READ entry.
    QString invitationPixmapTpl() const { return m_invitationPixmapTpl; }

    // Only stores the colour. QGraphicsView's own background brush is not touched and no repaint
    // is requested.
    void setSceneBackground(const QColor& value) { m_sceneBackground = value; }
    // The cached picture need not be cleared: the next invitationPixmap() builds another path and
    // reloads. With the code "en", "pic_%1.png" becomes "pic_en.png".
    void setInvitationPixmapTpl(const QString& value) { m_invitationPixmapTpl = value; }
    // Named in the property's WRITE entry, so a rename here has to be made there too.
    void setVDelimiterLineColor(const QColor& value) { m_vDelimiterLineColor = value; }
    // Takes a share of the pixel data; painting on the caller's pixmap later detaches that one and
    // leaves this one as it was.
    void setAudioHeaderPixmap(const QPixmap& value) { m_audioHeaderPixmap = value; }
    void setLinkedAudioHeaderPixmap(const QPixmap& value) { m_linkedAudioHeaderPixmap = value; }
    void setVideoHeaderPixmap(const QPixmap& value) { m_videoHeaderPixmap = value; }
    // Does not look at the picture's size, so titleHeaderHeight keeps its value.
    void setTitleHeaderPixmap(const QPixmap& value) { m_titleHeaderPixmap = value; }
    void setHDelimiterColor(const QColor& value) { m_hDelimiterColor = value; }
    void setHDelimiterBorderColor(const QColor& value) { m_hDelimiterBorderColor = value; }
    // Setters do not look at one another, so a style sheet may list the states in any order.
    void setVideoClipNormalBg(const QColor& value) { m_videoClipNormalBg = value; }
    void setVideoClipHoverBg(const QColor& value) { m_videoClipHoverBg = value; }
    void setVideoClipPressedBg(const QColor& value) { m_videoClipPressedBg = value; }
    void setVideoClipSelectedBg(const QColor& value) { m_videoClipSelectedBg = value; }
    // Sets the one state only; hover, pressed and selected keep what they had.
    void setAudioClipNormalBg(const QColor& value) { m_audioClipNormalBg = value; }
    void setAudioClipHoverBg(const QColor& value) { m_audioClipHoverBg = value; }
    void setAudioClipPressedBg(const QColor& value) { m_audioClipPressedBg = value; }
    void setAudioClipSelectedBg(const QColor& value) { m_audioClipSelectedBg = value; }
    void setTitleClipNormalBg(const QColor& value) { m_titleClipNormalBg = value; }
    void setTitleClipHoverBg(const QColor& value) { m_titleClipHoverBg = value; }
    void setTitleClipPressedBg(const QColor& value) { m_titleClipPressedBg = value; }
    void setTitleClipSelectedBg(const QColor& value) { m_titleClipSelectedBg = value; }
    // Does not touch the audioClip colours, even where a theme wants both sets alike.
    void setFreeAudioClipNormalBg(const QColor& value) { m_freeAudioClipNormalBg = value; }
    void setFreeAudioClipHoverBg(const QColor& value) { m_freeAudioClipHoverBg = value; }
    void setFreeAudioClipPressedBg(const QColor& value) { m_freeAudioClipPressedBg = value; }
    void setFreeAudioClipSelectedBg(const QColor& value) { m_freeAudioClipSelectedBg = value; }
    // The small handle is not rebuilt from this picture, so a theme change has to replace both.
    void setLeftResizeHandle(const QPixmap& value) { m_leftResizeHandle = value; }
    void setLeftResizeHandleSmall(const QPixmap& value) { m_leftResizeHandleSmall = value; }
    void setRightResizeHandle(const QPixmap& value) { m_rightResizeHandle = value; }
    void setRightResizeHandleSmall(const QPixmap& value) { m_rightResizeHandleSmall = value; }
    void setClipBorderColor(const QColor& value) { m_clipBorderColor = value; }
    // Leaves audioClipBrokenIcon alone; a new icon set has to bring that one along.
    void setAudioClipIcon(const QPixmap& value) { m_audioClipIcon = value; }
    void setAudioClipBrokenIcon(const QPixmap& value) { m_audioClipBrokenIcon = value; }
    void setVideoBrokenPreview(const QPixmap& value) { m_videoBrokenPreview = value; }
    void setVideoPreviewOutline(const QColor& value) { m_videoPreviewOutline = value; }
    // No range check: a negative height would be stored and handed out unchanged.
    void setAudioHeaderHeight(int value) { m_audioHeaderHeight = value; }
    void setVideoHeaderHeight(int value) { m_videoHeaderHeight = value; }
    void setTitleHeaderHeight(int value) { m_titleHeaderHeight = value; }
    void setAudioClipHeight(int value) { m_audioClipHeight = value; }
    void setVideoClipHeight(int value) { m_videoClipHeight = value; }
    void setTitleClipHeight(int value) { m_titleClipHeight = value; }
    // Stores a number without moving anything: items already placed stay where they are until
    // something lays them out again.
    void setSceneBeginPadding(int value) { m_sceneBeginPadding = value; }
    void setInvitationIndent(int value) { m_invitationIndent = value; }
    // An indent may be changed alone; the other three are not adjusted to keep a total.
    void setLeftContentIndent(int value) { m_leftContentIndent = value; }
    void setTopContentIndent(int value) { m_topContentIndent = value; }
    void setBottomContentIndent(int value) { m_bottomContentIndent = value; }
    void setRightContentIndent(int value) { m_rightContentIndent = value; }
    void setFontColor(const QColor& value) { m_fontColor = value; }
    // The view's own widget font, QWidget::font(), is a different value and does not change with
    // this one.
    void setTextFont(const QFont& value) { m_textFont = value; }
    void setAudioLinkColor(const QColor& value) { m_audioLinkColor = value; }
    void setTitleLinkColor(const QColor& value) { m_titleLinkColor = value; }
    void setPaintedRectVertIndent(int value) { m_paintedRectVertIndent = value; }
    void setPaintedRectHorIndent(int value) { m_paintedRectHorIndent = value; }
    // An invalid colour is accepted as well and puts the property back to its unset state.
    void setMarkerBackgroundColor(const QColor& value) { m_markerBackgroundColor = value; }
    void setPlaceholderBorderColor(const QColor& value) { m_placeholderBorderColor = value; }
    void setRectangleSelectionAreaColor(const QColor& value) { m_rectangleSelectionAreaColor = value; }
    // Passing a null pixmap takes the icon away again, as there is no default to return to.
    void setTransitionIcon(const QPixmap& value) { m_transitionIcon = value; }
    void setLeftSideTransitionAreaColor(const QColor& value) { m_leftSideTransitionAreaColor = value; }
    void setRightSideTransitionAreaColor(const QColor& value) { m_rightSideTransitionAreaColor = value; }
    void setTransitionRectStrokeColor(const QColor& value) { m_transitionRectStrokeColor = value; }
    void setMouseAnchorArea(int value) { m_mouseAnchorArea = value; }
    // Lanes are not told of the change. Their rows follow when they next ask levelHeight(), so a
    // change at run time needs a new layout.
    void setMultiTrackLevelHeight(int value) { m_multiTrackLevelHeight = value; }
    void setPlaceholderLineColor(const QColor& value) { m_placeholderLineColor = value; }
    void setPlaceholderLineWidth(int value) { m_placeholderLineWidth = value; }
    // Stored without a check on sign or size, so a reader that needs a positive speed has to see
    // to it.
    void setAutoscrollSpeed(int value) { m_autoscrollSpeed = value; }
    void setAutoscrollMargin(int value) { m_autoscrollMargin = value; }
    void setAutoscrollDropMargin(int value) { m_autoscrollDropMargin = value; }
    // Independent of speedIndicatorPixmap: setting one does not reserve room for the other.
    void setEffectsIndicatorPixmap(const QPixmap& value) { m_effectsIndicatorPixmap = value; }
    void setSpeedIndicatorPixmap(const QPixmap& value) { m_speedIndicatorPixmap = value; }
    void setFakeAudioClipBg(const QColor& value) { m_fakeAudioClipBg = value; }

signals:
    // Emitted after every mouse release that the view handles, whatever the button, and without
    // saying where it happened.
    void focusRequested();
    // A Control+wheel turn, with the wheel's delta (positive away from the user).
    void scaleChanged(int diff);

protected:
    // Receives the releases on the viewport, which QGraphicsView passes on to its own mouse
    // handlers.
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    // A parent that also acts on arrow keys does so in addition to the scene's step, since the
    // event travels on.
    void keyPressEvent(QKeyEvent* event) override;

private:
    // A default QColor is invalid but still reads as RGB 0, 0, 0, so isValid() is the way to see
    // whether a theme has set it.
    QColor m_sceneBackground;
    // While this is empty, no invitation picture is looked up at all.
    QString m_invitationPixmapTpl;
    QColor m_vDelimiterLineColor;
    // QPixmap needs a running GUI application, so a view cannot be built before one exists.
    QPixmap m_audioHeaderPixmap;
    QPixmap m_linkedAudioHeaderPixmap;
    QPixmap m_videoHeaderPixmap;
    QPixmap m_titleHeaderPixmap;
    QColor m_hDelimiterColor;
    QColor m_hDelimiterBorderColor;
    QColor m_videoClipNormalBg;
    QColor m_videoClipHoverBg;
    QColor m_videoClipPressedBg;
    QColor m_videoClipSelectedBg;
    QColor m_audioClipNormalBg;
    QColor m_audioClipHoverBg;
    QColor m_audioClipPressedBg;
    QColor m_audioClipSelectedBg;
    QColor m_titleClipNormalBg;
    QColor m_titleClipHoverBg;
    QColor m_titleClipPressedBg;
    QColor m_titleClipSelectedBg;
    QColor m_freeAudioClipNormalBg;
    QColor m_freeAudioClipHoverBg;
    QColor m_freeAudioClipPressedBg;
    QColor m_freeAudioClipSelectedBg;
    QPixmap m_leftResizeHandle;
    QPixmap m_leftResizeHandleSmall;
    QPixmap m_rightResizeHandle;
    QPixmap m_rightResizeHandleSmall;
    QColor m_clipBorderColor;
    QPixmap m_audioClipIcon;
    QPixmap m_audioClipBrokenIcon;
    QPixmap m_videoBrokenPreview;
    QColor m_videoPreviewOutline;
    // The integers are given 0 explicitly: unlike QColor or QPixmap they have no constructor and
    // would otherwise hold an arbitrary value.
    int m_audioHeaderHeight = 0;
    int m_videoHeaderHeight = 0;
    int m_titleHeaderHeight = 0;
    int m_audioClipHeight = 0;
    int m_videoClipHeight = 0;
    int m_titleClipHeight = 0;
    int m_sceneBeginPadding = 0;
    int m_invitationIndent = 0;
    int m_leftContentIndent = 0;
    int m_topContentIndent = 0;
    int m_bottomContentIndent = 0;
    int m_rightContentIndent = 0;
    QColor m_fontColor;
    QFont m_textFont;
    QColor m_audioLinkColor;
    QColor m_titleLinkColor;
    int m_paintedRectVertIndent = 0;
    int m_paintedRectHorIndent = 0;
    QColor m_markerBackgroundColor;
    QColor m_placeholderBorderColor;
    QColor m_rectangleSelectionAreaColor;
    QPixmap m_transitionIcon;
    QColor m_leftSideTransitionAreaColor;
    QColor m_rightSideTransitionAreaColor;
    QColor m_transitionRectStrokeColor;
    int m_mouseAnchorArea = 0;
    // Feeds the rows of each MultiTape whose scene hands out this view as its style.
    int m_multiTrackLevelHeight = 0;
    QColor m_placeholderLineColor;
    int m_placeholderLineWidth = 0;
    int m_autoscrollSpeed = 0;
    int m_autoscrollMargin = 0;
    int m_autoscrollDropMargin = 0;
    QPixmap m_effectsIndicatorPixmap;
    QPixmap m_speedIndicatorPixmap;
    QColor m_fakeAudioClipBg;

    // The invitation picture is asked for on every scroll of an empty timeline: keep the last one loaded.
    mutable QString invitationPath;
    // Belongs to invitationPath and is replaced together with it. Changing one without the other
    // would show a picture for the wrong language or template.
    mutable QPixmap invitation;
};
