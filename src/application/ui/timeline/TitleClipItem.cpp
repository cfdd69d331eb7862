/*
 * Supplies what sets a title clip apart from other clips: its caption, its colours and its smaller
 * resize handles. updateContent() derives the caption from the clip's overlay and hands it to the
 * base class, while the look is read from the style on each call and falls back to empty values
 * without one.
 */
#include "TitleClipItem.h"

#include "TimelineStyle.h"

#include "Korrin/Util/StringConversions.h"
#include "Overlay/Preset.h"
#include "Timeline/Clip.h"

#include <QCoreApplication>
#include <QStringList>

TimelineScene::TitleClipItem::TitleClipItem(LineLinksSynchronizer* synchronizer, const Timeline::Clip* clip)
    : ClipItem(synchronizer, clip)
{ }

void TimelineScene::TitleClipItem::updateContent()
{
    // The base update runs first, so the caption set at the end is the one that stays.
    ClipItem::updateContent();
    QStringList pieces;
    // A missing clip or overlay is no error: the list stays empty and the placeholder is shown.
    if (clip() && clip()->overlay) {
        for (const Overlay::Item& item : clip()->overlay->items) {
            if (item.type != Overlay::Item::TEXT)
                continue;
            // simplified() trims the text and turns line breaks and runs of blanks into single
            // spaces, as the caption is one line. Plain texts " My \n trip " and "home" become "My
            // trip home". Items left empty are dropped, or they would add stray spaces to the
            // join.
            const QString piece = Korrin::Util::PlainTextFromHtml(Korrin::Util::Utf8ToQString(item.text)).simplified();
            if (!piece.isEmpty())
                pieces << piece;
        }
    }
    const QString joined = pieces.join(QLatin1Char(' '));
    // The placeholder is translated at this moment, so it follows a new language only after
    // another updateContent().
    setDisplayText(joined.isEmpty() ? QCoreApplication::translate("TitleClipItem", "Enter text here...") : joined);
}

QPixmap TimelineScene::TitleClipItem::leftResizeHandler() const
{
    return style() ? style()->leftResizeHandleSmall() : QPixmap();
}

QPixmap TimelineScene::TitleClipItem::rightResizeHandler() const
{
    return style() ? style()->rightResizeHandleSmall() : QPixmap();
}

QColor TimelineScene::TitleClipItem::normalBgColor() const
{
    return style() ? style()->titleClipNormalBg() : QColor();
}

QColor TimelineScene::TitleClipItem::hoverBgColor() const
{
    return style() ? style()->titleClipHoverBg() : QColor();
}

QColor TimelineScene::TitleClipItem::pressedBgColor() const
{
    return style() ? style()->titleClipPressedBg() : QColor();
}

QColor TimelineScene::TitleClipItem::selectedBgColor() const
{
    return style() ? style()->titleClipSelectedBg() : QColor();
}

QPainterPath TimelineScene::TitleClipItem::shape() const
{
    QPainterPath path;
    path.addRect(boundingRect());
    return path;
}
