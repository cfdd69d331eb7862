// The time model of SvgDocument: begin times, "animate" attributes, the conclusion and drawing at a time.
#include "KQt/Scene/SvgDocument.h"

#include "Korrin/Svg/QSvgTinyDocument.h"

#include <QColor>
#include <QtDebug>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

namespace {

int clampToInt(double value)
{
    // NaN and the infinities become 0.
    if (!std::isfinite(value))
        return 0;
    // Clamping comes before the cast because converting a double outside the range of int is
    // undefined; 1e12 becomes 2147483647.
    return int(std::clamp(value, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
}

// Times from title texts are summed without overflowing.
int addTimes(int a, int b)
{
    // A double holds the sum of two ints exactly, so only the final clamp can alter it.
    return clampToInt(double(a) + double(b));
}

// The result is grouped by the order of the names, not by document order. The elements are handles
// on nodes of the DOM, so setting an attribute on one changes the document itself.
QList<QDomElement> elementsNamed(const QDomDocument& dom, const QStringList& names)
{
    QList<QDomElement> elements;
    for (const QString& name : names) {
        const QDomNodeList list = dom.elementsByTagName(name);
        for (int i = 0; i < list.size(); ++i)
            elements << list.at(i).toElement();
    }
    return elements;
}

// Identifies one attribute of one element. The path's indices are kept apart, so that paths such as (1, 12) and
// (11, 2) do not meet as they do in the path text.
QString attributeKey(const AdjustableAttribute& attribute)
{
    QStringList indices;
    for (int index : attribute.element().location())
        indices << QString::number(index);
    return indices.join(QLatin1Char('/')) + QLatin1Char('|') + attribute.attributeName();
}

bool allLetters(const QString& text)
{
    // Holds for an empty text too, so an animation with an empty sample is treated as text.
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.isLetter(); });
}

} // namespace

// The parsed timing of one animation, in one of two forms. Without a reference, begin and end hold
// milliseconds and node stays null. With one, node, reference and offset are set, and begin and
// end stay -1 until the reference is resolved.
struct SvgDocument::NodeTimeParams
{
    QDomNode node;
    QString reference;
    bool referencesBegin = false;
    int offset = 0;
    int begin = -1;
    int end = -1;
};

int SvgDocument::stringToTime(const QString& text) const
{
    QString value = text.trimmed();
    double factor = 1000;
    // "ms" is tested first because it ends in "s" as well. "250ms" gives 250, while "1.5s" and
    // "1.5" both give 1500.
    if (value.endsWith(QLatin1String("ms"))) {
        value.chop(2);
        factor = 1;
    } else if (value.endsWith(QLatin1Char('s'))) {
        value.chop(1);
    }
    return clampToInt(std::trunc(value.toDouble() * factor));
}

void SvgDocument::getBeginEndParams(QString begin, QString duration, int& beginTime, int& endTime) const
{
    beginTime = stringToTime(begin);
    // The end is that of a single run: begin "1s" with duration "500ms" gives 1000 and 1500.
    // Without a duration the end equals the begin.
    endTime = addTimes(beginTime, stringToTime(duration));
}

std::shared_ptr<SvgDocument::NodeTimeParams> SvgDocument::parseTiming(const QDomElement& element) const
{
    auto params = std::make_shared<NodeTimeParams>();
    const QString begin = element.attribute(QStringLiteral("begin")).trimmed();
    // "a.end+0.5s" yields the reference "a" and the offset 500; "a.begin-200ms" yields "a",
    // referencesBegin and -200.
    if (begin.contains(QLatin1String(".begin"))) {
        params->reference = begin.left(begin.indexOf(QLatin1String(".begin")));
        params->referencesBegin = true;
    } else if (begin.contains(QLatin1String(".end"))) {
        params->reference = begin.left(begin.indexOf(QLatin1String(".end")));
    }
    if (params->reference.isEmpty()) {
        getBeginEndParams(begin, element.attribute(QStringLiteral("dur")).trimmed(), params->begin, params->end);
        return params;
    }
    params->node = element;
    if (begin.contains(QLatin1Char('+')))
        params->offset = stringToTime(begin.mid(begin.indexOf(QLatin1Char('+')) + 1));
    else if (begin.contains(QLatin1Char('-')))
        params->offset = -stringToTime(begin.mid(begin.indexOf(QLatin1Char('-')) + 1));
    return params;
}

// Replaces begin times that refer to another animation by absolute ones, so that the steps after
// it need only stringToTime().
void SvgDocument::fixConditionalTiming()
{
    reread();
    std::map<QString, QDomElement> ids;
    QList<QDomElement> pending;
    const QList<QDomElement> animations = elementsNamed(
        m_dom, { QStringLiteral("animate"), QStringLiteral("animateColor"), QStringLiteral("animateTransform") });
    for (const QDomElement& element : animations) {
        if (!parseTiming(element)->reference.isEmpty())
            pending << element;
        const QString id = element.attribute(QStringLiteral("id"));
        if (!id.isEmpty())
            ids.emplace(id, element);
    }
    bool cycle = false;
    for (const QDomElement& element : pending) {
        std::vector<QDomNode> resolving;
        // The call stands left of the "or" so that it runs for every pending element, even after a
        // cycle has been found.
        cycle = !resolveTiming(element, ids, resolving) || cycle;
    }
    if (cycle)
        qWarning("SvgDocument: animation begin times refer to each other in a cycle; those animations begin at 0");
    // Each pending element had its begin rewritten in the DOM, and the next reread() would discard
    // that if it were not saved.
    if (!pending.isEmpty())
        saveToBuffer();
}

// Depth first along the chain of references. An element met again on its own chain closes a cycle: every element
// of that chain then begins at 0, so that the resolution always ends.
bool SvgDocument::resolveTiming(
    QDomElement element, const std::map<QString, QDomElement>& ids, std::vector<QDomNode>& resolving)
{
    const auto params = parseTiming(element);
    // Covers plain times as well as elements already rewritten while another chain was being
    // followed.
    if (params->reference.isEmpty())
        return true;
    if (std::find(resolving.begin(), resolving.end(), element) != resolving.end())
        return false;
    resolving.push_back(element);
    bool resolved = true;
    int referenceBegin = 0;
    int referenceEnd = 0;
    const auto reference = ids.find(params->reference);
    if (reference != ids.end()) {
        // The recursion writes a plain begin into the referred element, so parsing it again gives
        // numbers. If a begins at "2s" and lasts "3s", its end is 5000, and "a.end+1s" becomes
        // "6000ms".
        resolved = resolveTiming(reference->second, ids, resolving);
        const auto referred = parseTiming(reference->second);
        referenceBegin = referred->begin;
        referenceEnd = referred->end;
    }
    resolving.pop_back();
    // An unknown id leaves both reference times at 0, so only the offset counts.
    const int begin = resolved ? addTimes(params->referencesBegin ? referenceBegin : referenceEnd, params->offset) : 0;
    // The element is passed by value but shares its node with m_dom, so this changes the document.
    element.setAttribute(QStringLiteral("begin"), QString::number(begin) + QStringLiteral("ms"));
    return resolved;
}

void SvgDocument::detectAnimatableAttibutes(int& latestEnd)
{
    latestEnd = 0;
    reread();
    const QDomElement root = m_dom.documentElement();
    // The list is in document order, and so is m_animatableAttributes; applyAnimation() relies on
    // this when a later animation overrides an earlier one.
    const QDomNodeList animations = m_dom.elementsByTagName(QStringLiteral("animate"));
    for (int i = 0; i < animations.size(); ++i) {
        const QDomElement element = animations.at(i).toElement();
        if (!element.hasAttribute(QStringLiteral("attributeName")))
            continue;
        const QString name = element.attribute(QStringLiteral("attributeName"));
        const QString to = element.attribute(QStringLiteral("to"));
        const QString from = element.attribute(QStringLiteral("from"));
        const QString values = element.attribute(QStringLiteral("values"));
        int begin = 0;
        int end = 0;
        getBeginEndParams(
            element.attribute(QStringLiteral("begin")), element.attribute(QStringLiteral("dur")), begin, end);

        // One sample decides the type of the whole animation: the first entry of "values" if there
        // are any, else "from", else "to".
        QString sample = from.isEmpty() ? to : from;
        if (!values.isEmpty())
            sample = values.split(QLatin1Char(';')).first();
        sample = sample.trimmed();
        const QStringList keys = values.isEmpty() ? QStringList { from, to } : values.split(QLatin1Char(';'));
        // An "animate" element acts on the element that contains it.
        const QDomNode target = element.parentNode();

        std::shared_ptr<AnimatableAttribute> attribute;
        bool isNumber = false;
        sample.toDouble(&isNumber);
        // Colours are tested before letters, because "red" would pass as both. "0.5" becomes a
        // number, "hidden" a text and "10,20" a list of numbers.
        if (QColor::isValidColor(sample))
            attribute = std::make_shared<AnimatableAttributeColor>(target, root, name, keys);
        else if (isNumber)
            attribute = std::make_shared<AnimatableAttributeFloat>(target, root, name, keys);
        else if (allLetters(sample))
            attribute = std::make_shared<AnimatableAttributeText>(target, root, name, keys);
        else
            attribute = std::make_shared<AnimatableAttributeFloatList>(target, root, name, keys);

        const QString repeat = element.attribute(QStringLiteral("repeatCount"));
        bool isInteger = false;
        int repeatCount = repeat.toInt(&isInteger);
        // No repeat count means one run; text that is not an integer, such as "indefinite", is
        // passed on as -1.
        if (!isInteger)
            repeatCount = repeat.isEmpty() ? 1 : -1;
        const bool freeze = element.attribute(QStringLiteral("fill")) == QLatin1String("freeze");
        const auto mode = element.attribute(QStringLiteral("calcMode")) == QLatin1String("discrete")
            ? AnimatableAttribute::Discrete
            : AnimatableAttribute::Linear;
        attribute->setParams(begin, end, repeatCount, freeze, mode);
        // Takes in the end of the first run only; repeats do not lengthen the title.
        latestEnd = std::max(latestEnd, end);
        m_animatableAttributes.push_back(attribute);
    }
}

void SvgDocument::detectConclusionTime()
{
    reread();
    m_conclusionDuration = 0;
    for (const char* name : { "animate", "animateMotion", "animateColor", "animateTransform" }) {
        const QDomNodeList elements = m_dom.elementsByTagName(QLatin1String(name));
        for (int i = 0; i < elements.size(); ++i) {
            const QDomElement element = elements.at(i).toElement();
            const int begin = stringToTime(element.attribute(QStringLiteral("begin")));
            // The conclusion runs from the begin of the element with this id to the end of the
            // title: with a total of 10000 and a begin of 8000 it lasts 2000. A begin of 0 does
            // not count.
            if (element.attribute(QStringLiteral("id")) == QLatin1String("CONCLUSION") && begin > 0) {
                m_conclusionDuration = m_durationTotal - begin;
                break;
            }
        }
        if (m_conclusionDuration != 0)
            return;
    }
}

void SvgDocument::applyAnimation(int t)
{
    // First pass: choose at most one animation for each attribute of each element, so that several
    // on the same target do not overwrite each other in turn.
    std::map<QString, AnimatableAttribute*> winners;
    for (const auto& attribute : m_animatableAttributes) {
        const QString key = attributeKey(*attribute);
        const auto winner = winners.find(key);
        if (winner == winners.end()) {
            if (attribute->isApplicable(t) || attribute->isApplicableFrozen(t))
                winners.emplace(key, attribute.get());
        } else if (attribute->isApplicable(t)) {
            // An animation active at t beats a frozen one, and among active ones the last in
            // document order wins.
            winner->second = attribute.get();
        } else if (attribute->isApplicableFrozen(t) && !winner->second->isApplicable(t)
            && attribute->endTime() > winner->second->endTime()) {
            // A frozen animation replaces only another frozen one that ended earlier: with ends at
            // 1000 and 3000, the second holds at 4000. Equal ends keep the earlier entry.
            winner->second = attribute.get();
        }
    }

    const QDomElement root = m_dom.documentElement();
    std::set<QString> animated;
    // Second pass: winners write their value, and targets without a winner are noted once per key
    // for going back to their default.
    std::map<QString, std::shared_ptr<AnimatableAttribute>> toRestore;
    for (const auto& attribute : m_animatableAttributes) {
        const QString key = attributeKey(*attribute);
        const auto winner = winners.find(key);
        if (winner != winners.end() && winner->second == attribute.get()) {
            const QString value = attribute->valueForTime(t);
            if (!updateDefinitionVisibility(root, attribute, value))
                attribute->AdjustableAttribute::apply(root, value);
            animated.insert(key);
        } else if (animated.count(key) == 0) {
            toRestore[key] = attribute;
        }
    }
    bool restored = false;
    for (const auto& [key, attribute] : toRestore) {
        // A losing animation listed before its winner was noted too; its target already carries
        // the winner's value and must not be reset.
        if (winners.count(key) != 0)
            continue;
        if (!updateDefinitionVisibility(root, attribute, attribute->defaultValue()))
            attribute->restoreDefaultValue(root);
        restored = true;
    }
    // With nothing written, the text stays the same and paint() can keep its renderer.
    if (!winners.empty() || restored)
        saveToBuffer();
}

// Returns true when the value has been passed on to the uses; on false the caller must write it to
// the attribute itself. This applies only to the visibility of a definition that has an id and at
// least one use. An empty value counts as visible.
bool SvgDocument::updateDefinitionVisibility(
    const QDomNode& root, const std::shared_ptr<AdjustableAttribute>& attribute, const QString& value)
{
    const SvgElement& element = attribute->element();
    if (!element.isDefinition() || attribute->attributeName() != QLatin1String("visibility")
        || element.svgId().isEmpty())
        return false;
    const auto uses = m_useElements.find(element.svgId());
    if (uses == m_useElements.end())
        return false;
    // The definition keeps its own visibility; the places where it is used carry the animated one.
    const bool visible = value.isEmpty() || value == QLatin1String("visible");
    for (const auto& use : uses->second)
        use->show(root, visible);
    return true;
}

void SvgDocument::adjustAttribute(const QString& name, const QString& value)
{
    const auto attributes = m_adjustableAttributes.find(name);
    // Names not given to prepareAdjustedAttibutes() have no entry and are ignored.
    if (attributes == m_adjustableAttributes.end())
        return;
    const QDomElement root = m_dom.documentElement();
    for (const auto& attribute : attributes->second)
        attribute->apply(root, value);
    if (!attributes->second.empty())
        saveToBuffer();
}

void SvgDocument::paint(QPainter* painter, int t)
{
    // Comes before the comparison below, since it may change m_text.
    if (m_animated)
        applyAnimation(t);
    if (!m_renderer || m_rendererText != m_text) {
        m_buffer.seek(0);
        // Setting the device also resets the reader, which still carries the state of its previous
        // load.
        m_reader.setDevice(&m_buffer);
        m_renderer = Korrin::Svg::QSvgTinyDocument::load(&m_reader);
        // Recorded even when loading failed; the null renderer then makes the next call try again.
        m_rendererText = m_text;
    }
    if (!m_renderer)
        return;
    m_renderer->setWidth(int(m_bounds.width()), false);
    m_renderer->setHeight(int(m_bounds.height()), false);
    // The renderer's own animations are set to the same t as the attributes applied above, so both
    // kinds stay in step.
    m_renderer->setCurrentTime(t);
    m_renderer->draw(painter, m_bounds);
}
