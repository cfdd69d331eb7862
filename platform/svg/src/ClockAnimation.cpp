/*
 * Works out what a document's animation elements look like at a given time and writes that state
 * into the DOM as plain attributes. A parsed animation holds no element, just its index in the
 * list from collectAnimationElements, so animations parsed from one document can be applied to a
 * clone with the same structure. bakeAnimations collects the list again from the document it is
 * given, groups the animations by parent element, writes colours and transforms, and removes the
 * animation elements last. colorAt and transformAt both take their position from progressAt, which
 * expects a time not before the animation's begin.
 */
#include "ClockAnimation.h"

#include <QDomNamedNodeMap>
#include <QSet>
#include <QStringList>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace Korrin {
namespace Svg {
namespace {

// Without a colon lastIndexOf gives -1, so mid(0) returns the whole name; "svg:rect" gives "rect".
QString localName(const QDomElement& element)
{
    const QString name = element.tagName();
    return name.mid(name.lastIndexOf(QLatin1Char(':')) + 1);
}

// A number as Qt's SVG parser reads a whole attribute: the entire text must be one number; empty text reads as 0.
bool readNumber(const QString& text, double& value)
{
    value = 0;
    if (text.isEmpty())
        return true;
    bool ok = false;
    value = text.toDouble(&ok);
    return ok && std::isfinite(value);
}

// Clock values: "ms" gives milliseconds, otherwise seconds with an optional trailing "s".
bool readClockValue(QString text, int& ms)
{
    text = text.trimmed();
    double factor = 1000;
    // "ms" has to be tested before "s", because it ends in "s" too. "250ms" gives 250, "1.5s" and
    // "1.5" give 1500, and a missing attribute gives 0.
    if (text.endsWith(QLatin1String("ms"))) {
        text.chop(2);
        factor = 1;
    } else if (text.endsWith(QLatin1Char('s'))) {
        text.chop(1);
    }
    double value = 0;
    if (!readNumber(text, value))
        return false;
    value *= factor;
    // Converting a double outside the range of int is undefined behaviour, so such values are
    // refused before the cast. The cast then drops fractions of a millisecond.
    if (!(value > std::numeric_limits<int>::min() && value < std::numeric_limits<int>::max()))
        return false;
    ms = static_cast<int>(value);
    return true;
}

bool isNumberStart(QChar c)
{
    return c.isDigit() || c == QLatin1Char('-') || c == QLatin1Char('+') || c == QLatin1Char('.');
}

// Reads numbers separated by blanks or commas from `pos` on, stopping at the first other character.
std::vector<double> readNumberList(const QString& text, int& pos)
{
    std::vector<double> numbers;
    auto skipSpaces = [&] {
        while (pos < text.size() && text.at(pos).isSpace())
            ++pos;
    };
    skipSpaces();
    while (pos < text.size() && isNumberStart(text.at(pos))) {
        // The first character is taken unconditionally, so each pass moves forward. Later a sign
        // is accepted just after an exponent letter; elsewhere it ends the number, so "1-2" reads
        // as 1 and -2.
        int end = pos + 1;
        bool exponent = false;
        while (end < text.size()) {
            const QChar c = text.at(end);
            if (c.isDigit() || c == QLatin1Char('.')) {
                ++end;
            } else if ((c == QLatin1Char('e') || c == QLatin1Char('E')) && !exponent) {
                exponent = true;
                ++end;
                if (end < text.size() && (text.at(end) == QLatin1Char('-') || text.at(end) == QLatin1Char('+')))
                    ++end;
            } else {
                break;
            }
        }
        numbers.push_back(text.mid(pos, end - pos).toDouble());
        pos = end;
        skipSpaces();
        // At most one comma is skipped between numbers. In "1,,2" the list ends at the second
        // comma with just 1 read, and pos stays there for the caller.
        if (pos < text.size() && text.at(pos) == QLatin1Char(','))
            ++pos;
        skipSpaces();
    }
    return numbers;
}

// Three numbers per key; missing ones are 0. Extra numbers are dropped: the renderer assumes triplets.
void appendTriplet(std::vector<double>& args, const QString& text, int& pos)
{
    std::vector<double> numbers = readNumberList(text, pos);
    numbers.resize(3, 0.0);
    // The size of args stays a multiple of 3, which transformAt relies on when it takes
    // args.size() / 3 as the number of keys.
    args.insert(args.end(), numbers.begin(), numbers.end());
}

// For attributes that hold a single key, such as from, to and by: whatever follows the first list
// of numbers is ignored.
void appendTriplet(std::vector<double>& args, const QString& text)
{
    int pos = 0;
    appendTriplet(args, text, pos);
}

// Text that is no colour gives an invalid QColor. parse still stores it as a key, so the number of
// keys, and with it the timing of the others, does not change.
QColor readColor(const QString& text)
{
    const QString s = text.trimmed();
    if (s.startsWith(QLatin1String("rgb("))) {
        const QStringList parts = s.mid(4, s.indexOf(QLatin1Char(')')) - 4).split(QLatin1Char(','));
        if (parts.size() != 3)
            return QColor();
        int rgb[3];
        for (int i = 0; i < 3; ++i) {
            QString part = parts.at(i).trimmed();
            if (part.endsWith(QLatin1Char('%'))) {
                part.chop(1);
                // Percentages are scaled to 0..255: 20% gives 51 and 100% gives 255. Values beyond
                // the range are clamped below, after all three parts are read.
                rgb[i] = qRound(part.toDouble() * 2.55);
            } else {
                rgb[i] = part.toInt();
            }
        }
        return QColor(qBound(0, rgb[0], 255), qBound(0, rgb[1], 255), qBound(0, rgb[2], 255));
    }
    return QColor(s);
}

// The value of one property declared in a style attribute, or a null string.
QString styleProperty(const QDomElement& element, const QString& property)
{
    QString found;
    const QStringList declarations = element.attribute(QStringLiteral("style")).split(QLatin1Char(';'));
    for (const QString& declaration : declarations) {
        const int colon = declaration.indexOf(QLatin1Char(':'));
        // The loop does not stop at a match, so the last of several declarations of the property
        // wins, as in CSS.
        if (colon > 0 && declaration.left(colon).trimmed() == property)
            found = declaration.mid(colon + 1).trimmed();
    }
    return found;
}

// A style declaration takes precedence over an attribute of the same name, so it has to go before
// a baked attribute can take effect. Repeated declarations of the property are all dropped; the
// others keep their order and text.
void removeStyleProperty(QDomElement& element, const QString& property)
{
    if (!element.hasAttribute(QStringLiteral("style")))
        return;
    QStringList kept;
    const QStringList declarations = element.attribute(QStringLiteral("style")).split(QLatin1Char(';'));
    for (const QString& declaration : declarations) {
        const int colon = declaration.indexOf(QLatin1Char(':'));
        if (!(colon > 0 && declaration.left(colon).trimmed() == property))
            kept << declaration;
    }
    element.setAttribute(QStringLiteral("style"), kept.join(QLatin1Char(';')));
}

// The property's value in effect on the element: its own, else inherited, else the SVG default.
QString effectiveProperty(const QDomElement& element, const QString& property, const QString& fallback)
{
    // Climbs towards the root; the document node is not an element, so toElement gives null there
    // and ends the loop. On each element the style comes before the attribute, and an empty value
    // or "inherit" passes the question on to the parent.
    for (QDomElement e = element; !e.isNull(); e = e.parentNode().toElement()) {
        QString value = styleProperty(e, property);
        if (value.isNull())
            value = e.attribute(property).trimmed();
        if (!value.isEmpty() && value != QLatin1String("inherit"))
            return value;
    }
    return fallback;
}

void bakeColor(QDomElement& element, const ClockAnimation& animation, qint64 t)
{
    const QString property = animation.targetsFill() ? QStringLiteral("fill") : QStringLiteral("stroke");
    const QString paint = effectiveProperty(
        element, property, animation.targetsFill() ? QStringLiteral("black") : QStringLiteral("none"));
    // The renderer only recolours a solid paint: no paint and paint servers stay as they are.
    if (paint == QLatin1String("none") || paint.startsWith(QLatin1String("url")))
        return;
    const QColor color = animation.colorAt(t);
    removeStyleProperty(element, property);
    // name() gives "#rrggbb" without alpha, so a translucent colour needs the opacity property as
    // well.
    element.setAttribute(property, color.name());
    if (color.alpha() < 255) {
        const QString opacityProperty = property + QStringLiteral("-opacity");
        // The opacity in effect has to be read before its style declaration is removed. It is
        // multiplied, not replaced: an opacity of 0.5 and a colour alpha of 0.5 give 0.25. For an
        // opaque colour the existing opacity is left untouched.
        const double opacity = effectiveProperty(element, opacityProperty, QStringLiteral("1")).toDouble();
        removeStyleProperty(element, opacityProperty);
        element.setAttribute(opacityProperty, QString::number(opacity * color.alphaF(), 'g', 17));
    }
}

// Seventeen significant digits let a double survive the trip through text unchanged. The six
// values are in the order of SVG's matrix(a b c d e f).
QString matrixText(const QTransform& m)
{
    return QStringLiteral("matrix(%1 %2 %3 %4 %5 %6)")
        .arg(m.m11(), 0, 'g', 17)
        .arg(m.m12(), 0, 'g', 17)
        .arg(m.m21(), 0, 'g', 17)
        .arg(m.m22(), 0, 'g', 17)
        .arg(m.dx(), 0, 'g', 17)
        .arg(m.dy(), 0, 'g', 17);
}

// The renderer applies the element's transform, then every active animation from the last active one that
// replaces (which also drops the element's own transform) to the end, each after the previous one.
void bakeTransforms(QDomElement& element, const std::vector<const ClockAnimation*>& animations, qint64 t)
{
    size_t first = 0;
    bool replaced = false;
    // Searches backwards; the index is unsigned, so it is compared before it is decremented. With
    // active animations sum, replace, sum, the result is first = 1: the element's own transform
    // and the first animation are left out, and the last two are written.
    for (size_t i = animations.size(); i-- > 0;) {
        if (animations[i]->isTransformActive(t) && animations[i]->isReplacing()) {
            first = i;
            replaced = true;
            break;
        }
    }
    QStringList parts;
    if (!replaced && element.hasAttribute(QStringLiteral("transform")))
        parts << element.attribute(QStringLiteral("transform"));
    bool animated = false;
    for (size_t i = first; i < animations.size(); ++i) {
        if (animations[i]->isTransformActive(t)) {
            parts << matrixText(animations[i]->transformAt(t));
            animated = true;
        }
    }
    // When no animation is active the attribute is not written, so the element keeps its own
    // transform.
    if (animated)
        element.setAttribute(QStringLiteral("transform"), parts.join(QLatin1Char(' ')));
}

// The elements collectUnder descends into. An animation below any other element, such as a
// gradient, is not listed and gets no index.
const QSet<QString>& renderedElements()
{
    static const QSet<QString> names { QStringLiteral("svg"), QStringLiteral("g"), QStringLiteral("defs"),
        QStringLiteral("switch"), QStringLiteral("circle"), QStringLiteral("ellipse"), QStringLiteral("image"),
        QStringLiteral("line"), QStringLiteral("path"), QStringLiteral("polygon"), QStringLiteral("polyline"),
        QStringLiteral("rect"), QStringLiteral("text"), QStringLiteral("textArea"), QStringLiteral("tspan"),
        QStringLiteral("use") };
    return names;
}

// Walks depth first, which yields document order. The handles refer to the nodes of the document
// itself, so changes made through them or their parents change that document.
void collectUnder(const QDomElement& parent, std::vector<QDomElement>& found)
{
    for (QDomElement child = parent.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        const QString name = localName(child);
        if (name == QLatin1String("animateColor") || name == QLatin1String("animateTransform"))
            found.push_back(child);
        else if (renderedElements().contains(name))
            collectUnder(child, found);
    }
}

} // namespace

// Unreadable times, an empty interval, an unknown transform type and missing values are refused
// here, so the evaluating methods need no such checks. A missing begin means 0, while a missing
// dur gives an empty interval and drops the element.
std::unique_ptr<ClockAnimation> ClockAnimation::parse(const QDomElement& element, int elementIndex)
{
    std::unique_ptr<ClockAnimation> animation(new ClockAnimation);
    animation->m_elementIndex = elementIndex;
    int duration = 0;
    if (!readClockValue(element.attribute(QStringLiteral("begin")), animation->m_begin)
        || !readClockValue(element.attribute(QStringLiteral("dur")), duration))
        return nullptr;
    // Titles come from project files: an end beyond the range of int stays at its top.
    animation->m_end = int(std::min<qint64>(qint64(animation->m_begin) + duration, std::numeric_limits<int>::max()));
    // Guarantees a positive length, by which isTransformActive divides.
    if (animation->m_end <= animation->m_begin)
        return nullptr;
    animation->m_freeze = element.attribute(QStringLiteral("fill")) == QLatin1String("freeze");
    const QString repeat = element.attribute(QStringLiteral("repeatCount"));
    // Endless repetition is stored as -1; progressAt and isTransformActive test for a negative
    // count.
    animation->m_repeatCount
        = repeat == QLatin1String("indefinite") ? -1.0 : (repeat.isEmpty() ? 1.0 : repeat.toDouble());

    const QString values = element.attribute(QStringLiteral("values"));
    const QString from = element.attribute(QStringLiteral("from"));
    const QString to = element.attribute(QStringLiteral("to"));
    if (localName(element) == QLatin1String("animateColor")) {
        animation->m_kind = Kind::Color;
        animation->m_fill = element.attribute(QStringLiteral("attributeName")) == QLatin1String("fill");
        // A values list takes precedence over from and to. Either way at least one key is stored,
        // so colorAt can index the list.
        if (values.isEmpty()) {
            animation->m_colors << readColor(from) << readColor(to);
        } else {
            const QStringList keys = values.split(QLatin1Char(';'));
            for (const QString& key : keys)
                animation->m_colors << readColor(key);
        }
        return animation;
    }

    animation->m_kind = Kind::Transform;
    static const std::map<QString, TransformType> types { { QStringLiteral("translate"), TransformType::Translate },
        { QStringLiteral("scale"), TransformType::Scale }, { QStringLiteral("rotate"), TransformType::Rotate },
        { QStringLiteral("skewX"), TransformType::SkewX }, { QStringLiteral("skewY"), TransformType::SkewY } };
    const auto type = types.find(element.attribute(QStringLiteral("type")));
    if (type == types.end())
        return nullptr;
    animation->m_type = type->second;
    animation->m_replace = element.attribute(QStringLiteral("additive")) != QLatin1String("sum");
    const QString by = element.attribute(QStringLiteral("by"));
    std::vector<double>& args = animation->m_args;
    if (!values.isEmpty()) {
        int pos = 0;
        // "0 0;10 5" stops at the semicolon after the first key and yields 0,0,0,10,5,0. Skipping
        // one character per pass keeps the loop moving even when no number was read, and a final
        // semicolon adds no further key.
        while (pos < values.size()) {
            appendTriplet(args, values, pos);
            if (pos >= values.size())
                break;
            ++pos; // the separator, or the character that stopped the numbers
        }
    } else if (from.isEmpty()) {
        if (by.isEmpty())
            return nullptr;
        animation->m_replace = false; // a by-animation adds to the element's transform
        args = { 0, 0, 0 };
        appendTriplet(args, by);
    } else if (!to.isEmpty()) {
        appendTriplet(args, from);
        appendTriplet(args, to);
    } else if (!by.isEmpty()) {
        appendTriplet(args, from);
        appendTriplet(args, by);
        // Turns the relative by into an absolute second key: from "10 20" and by "5 5" give the
        // keys 10,20,0 and 15,25,0.
        for (size_t i = 3; i < 6; ++i)
            args[i] += args[i - 3];
    } else {
        return nullptr;
    }
    if (args.empty())
        return nullptr;
    return animation;
}

// For a run from 1000 to 3000 with a repeat count of 3, t = 4500 gives 1.75 runs and so 0.75.
// Needs t at or after begin: an earlier time gives a negative result, and colorAt would use it as
// a list index.
double ClockAnimation::progressAt(qint64 t) const
{
    double frame = 0;
    const int total = m_end - m_begin;
    if (total != 0)
        frame = double(t - m_begin) / total;
    if (m_repeatCount >= 0 && m_repeatCount < frame)
        frame = m_repeatCount;
    // The comparison is strict so that a single finished run stays at 1, its last key. A count of
    // 1.5 is held at 0.5. trunc works on the double itself, so a run count beyond int is no
    // problem.
    if (frame > 1)
        frame -= std::trunc(frame);
    return frame;
}

// A frozen or endless animation stays active from its begin on. Otherwise the end is included: 0
// to 1000 with a count of 2 is active up to and including 2000.
bool ClockAnimation::isTransformActive(qint64 t) const
{
    if (t < m_begin)
        return false;
    if (m_freeze || m_repeatCount < 0)
        return true;
    return double(t - m_begin) / (m_end - m_begin) <= m_repeatCount;
}

QColor ClockAnimation::colorAt(qint64 t) const
{
    // Spreads the progress over the gaps between keys. With three keys, 0.75 gives position 1.5:
    // halfway between keys 1 and 2. At a whole position start and end are the same key, so the
    // value of morph does not matter there.
    const double position = progressAt(t) * (m_colors.size() - 1);
    const QColor start = m_colors.at(qFloor(position));
    const QColor end = m_colors.at(qCeil(position));
    double morph = position;
    if (morph > 1)
        morph -= int(morph);
    auto mix = [morph](int a, int b) { return int(a + (b - a) * morph); };
    return QColor(mix(start.red(), end.red()), mix(start.green(), end.green()), mix(start.blue(), end.blue()),
        mix(start.alpha(), end.alpha()));
}

QTransform ClockAnimation::transformAt(qint64 t) const
{
    // Like the renderer, every key pair is mixed by the progress of the whole run, not of the pair's own segment.
    const double p = progressAt(t);
    const double position = p * (m_args.size() / 3 - 1);
    // The pair is the key at or above the position and the one before it; at position 0 both are
    // key 0. With three keys and p = 0.75 the position is 1.5, so keys 1 and 2 are mixed, with
    // weight 0.75 rather than 0.5.
    const int toKey = qCeil(position);
    const size_t from = size_t(std::max(toKey - 1, 0)) * 3;
    const size_t to = size_t(toKey) * 3;
    auto mix = [&](size_t k) { return m_args[from + k] + (m_args[to + k] - m_args[from + k]) * p; };
    QTransform m;
    switch (m_type) {
    case TransformType::Translate:
        m.translate(mix(0), mix(1));
        break;
    case TransformType::Scale: {
        const double sx = mix(0);
        const double sy = mix(1);
        // A scale given as one number has 0 in its second place from the padding, so "2" scales
        // both axes by 2.
        m.scale(sx, sy == 0 ? sx : sy);
        break;
    }
    case TransformType::Rotate: {
        const double cx = mix(1);
        const double cy = mix(2);
        // QTransform applies the latest call to a point first: the centre moves to the origin, the
        // rotation follows, then the centre moves back.
        m.translate(cx, cy);
        m.rotate((m_args[to] - m_args[from]) * p);
        m.translate(-cx, -cy);
        break;
    }
    case TransformType::SkewX:
        // shear takes a factor, not an angle, hence the tangent of the angle in degrees.
        m.shear(std::tan(qDegreesToRadians(mix(0))), 0);
        break;
    case TransformType::SkewY:
        m.shear(0, std::tan(qDegreesToRadians(mix(0))));
        break;
    }
    return m;
}

// The order must stay the same for equal documents, because the indices stored in the animations
// refer to it. A root other than svg gives an empty list.
std::vector<QDomElement> collectAnimationElements(const QDomDocument& document)
{
    std::vector<QDomElement> found;
    const QDomElement root = document.documentElement();
    if (localName(root) == QLatin1String("svg"))
        collectUnder(root, found);
    return found;
}

void bakeAnimations(QDomDocument& document, const std::vector<std::unique_ptr<ClockAnimation>>& animations, qint64 t)
{
    std::vector<QDomElement> elements = collectAnimationElements(document);
    // Per animated element: the last colour animation (the renderer keeps only that one) and the transforms.
    std::map<int, const ClockAnimation*> colors;
    std::map<int, std::vector<const ClockAnimation*>> transforms;
    std::vector<int> order; // animated elements, by their first animation
    for (const auto& animation : animations) {
        if (animation->elementIndex() >= int(elements.size()))
            continue;
        QDomElement parent = elements[animation->elementIndex()].parentNode().toElement();
        const int key = animation->elementIndex();
        // Animations of one parent are grouped under the index of that parent's first animation.
        int owner = key;
        for (int other : order) {
            // Nodes compare by identity, not by content. If a group holds animations 0 and 2 and a
            // rectangle inside it holds 1, the owners are 0 and 1, and animation 2 joins owner 0.
            // An index whose animation could not be parsed never becomes an owner.
            if (elements[other].parentNode() == parent) {
                owner = other;
                break;
            }
        }
        if (owner == key)
            order.push_back(key);
        if (animation->kind() == ClockAnimation::Kind::Color)
            colors[owner] = animation.get();
        else
            transforms[owner].push_back(animation.get());
    }
    for (int owner : order) {
        QDomElement parent = elements[owner].parentNode().toElement();
        const auto color = colors.find(owner);
        // Before its begin a colour leaves the paint alone. There is no test for the end, so
        // afterwards the colour held by progressAt remains.
        if (color != colors.end() && t >= color->second->begin())
            bakeColor(parent, *color->second, t);
        const auto transform = transforms.find(owner);
        if (transform != transforms.end())
            bakeTransforms(parent, transform->second, t);
    }
    // Has to come last: the steps above find the animated elements through the parents of these
    // nodes, and a removed node has no parent.
    for (QDomElement& element : elements)
        element.parentNode().removeChild(element);
}

} // namespace Svg
} // namespace Korrin
