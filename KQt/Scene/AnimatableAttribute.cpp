/*
 * Computes the text of an animated SVG attribute for a given time. The base class turns the time
 * into a progress through one run, then into two neighbouring keys and a fraction between them.
 * The subclasses parse their keys once, in the constructor, and blend that pair, except for plain
 * texts, which pick one key from the progress alone. The shared calculation relies on the key
 * count that those constructors store after parsing. Until setParams supplies the timing, begin
 * and end are both 0 and the progress stays at 1.
 */
#include "KQt/Scene/AnimatableAttribute.h"

#include <algorithm>
#include <cmath>

namespace {

// A minus sign counts as part of a number wherever it stands, so "10-20" is a single run that does
// not parse, while the "e" of an exponent counts as text.
bool isNumeric(QChar c)
{
    return c.isDigit() || c == QLatin1Char('.') || c == QLatin1Char('-');
}

QString numberText(double value)
{
    return QString::number(value, 'f', 3);
}

} // namespace

AnimatableAttribute::AnimatableAttribute(const QDomNode& element, const QDomNode& root, QString attributeName)
    : AdjustableAttribute(element, root, std::move(attributeName))
{ }

// A negative repeatCount lifts the cap on the number of runs. Begin and end are stored unchecked,
// because progress copes with an end that is not after the begin.
void AnimatableAttribute::setParams(int begin, int end, int repeatCount, bool freeze, CalcModes calcMode)
{
    m_begin = begin;
    m_end = end;
    m_repeatCount = repeatCount;
    m_freeze = freeze;
    m_calcMode = calcMode;
}

// Begin 1000, end 3000 and t 5500 give 4500 / 2000 = 2.25 runs: that becomes 0.25 with a negative
// repeat count, but 1 with a repeat count of 1.
double AnimatableAttribute::progress(int t) const
{
    // A zero-length (or inverted) animation has always run to its end; a time before the begin shows the first key.
    double p = m_end <= m_begin ? 1.0 : double(qint64(t) - m_begin) / double(qint64(m_end) - m_begin);
    if (!std::isfinite(p) || p < 0)
        p = 0;
    if (m_repeatCount >= 0 && p > m_repeatCount)
        p = m_repeatCount;
    // Exactly 1 is kept instead of wrapping to 0, so a single run ends on its last key.
    if (p > 1)
        p -= std::trunc(p);
    return p;
}

// With 5 keys and a progress of 0.3, x is 1.2: keys 1 and 2 with a fraction of 0.2, which Discrete
// rounds to 0. On an exact key both indices are the same.
void AnimatableAttribute::calculateValues(int t, int& index0, int& index1, double& fraction) const
{
    const double x = (m_valueCount - 1) * progress(t);
    const int last = std::max(m_valueCount - 1, 0);
    index0 = std::clamp(int(std::floor(x)), 0, last);
    index1 = std::clamp(int(std::ceil(x)), 0, last);
    fraction = x - std::floor(x);
    if (m_calcMode == Discrete)
        fraction = fraction > 0.5 ? 1.0 : 0.0;
}

// The base call is qualified because this overload hides the one that takes a text.
void AnimatableAttribute::apply(const QDomNode& root, int t) const
{
    AdjustableAttribute::apply(root, valueForTime(t));
}

AnimatableAttributeColor::AnimatableAttributeColor(
    const QDomNode& element, const QDomNode& root, QString attributeName, QStringList values)
    : AnimatableAttribute(element, root, std::move(attributeName))
{
    for (const QString& value : values) {
        QColor color;
        color.setNamedColor(value.trimmed());
        m_values << color;
    }
    m_valueCount = m_values.size();
}

QString AnimatableAttributeColor::valueForTime(int t) const
{
    int index0 = 0;
    int index1 = 0;
    double f = 0;
    calculateValues(t, index0, index1, f);
    // An unreadable key is invalid and reads as black.
    const QColor c0 = m_values.at(index0).isValid() ? m_values.at(index0) : QColor(Qt::black);
    const QColor c1 = m_values.at(index1).isValid() ? m_values.at(index1) : QColor(Qt::black);
    // Channels are cut to whole numbers, not rounded: halfway from 10 to 21 is 15.5 and gives 15.
    auto mix = [f](int a, int b) { return int(std::trunc(a + (b - a) * f)); };
    const QColor color(
        mix(c0.red(), c1.red()), mix(c0.green(), c1.green()), mix(c0.blue(), c1.blue()), mix(c0.alpha(), c1.alpha()));
    return color.name();
}

AnimatableAttributeFloat::AnimatableAttributeFloat(
    const QDomNode& element, const QDomNode& root, QString attributeName, QStringList values)
    : AnimatableAttribute(element, root, std::move(attributeName))
{
    // A key that is not a number reads as 0.
    for (const QString& value : values)
        m_values << value.trimmed().toDouble();
    m_valueCount = m_values.size();
}

QString AnimatableAttributeFloat::valueForTime(int t) const
{
    int index0 = 0;
    int index1 = 0;
    double f = 0;
    calculateValues(t, index0, index1, f);
    return numberText(m_values.at(index0) + (m_values.at(index1) - m_values.at(index0)) * f);
}

AnimatableAttributeText::AnimatableAttributeText(
    const QDomNode& element, const QDomNode& root, QString attributeName, QStringList values)
    : AnimatableAttribute(element, root, std::move(attributeName))
{
    for (const QString& value : values)
        m_values << value.trimmed();
    m_valueCount = m_values.size();
}

// With 4 keys, a progress of 0.6 gives floor(2.4) = 2; a progress of 1 gives 4, which the clamp
// brings back to the last key, 3.
QString AnimatableAttributeText::valueForTime(int t) const
{
    // Each key holds for an equal share of the run, whatever the calculation mode.
    const int index = std::clamp(int(std::floor(m_valueCount * progress(t))), 0, m_valueCount - 1);
    return m_values.at(index);
}

AnimatableAttributeFloatList::AnimatableAttributeFloatList(
    const QDomNode& element, const QDomNode& root, QString attributeName, QStringList values)
    : AnimatableAttribute(element, root, std::move(attributeName))
{
    const QString first = values.value(0).trimmed();
    m_startsWithNumber = !first.isEmpty() && isNumeric(first.front());
    // The terminator closes the last run: a number before it gets read, text before it becomes a piece.
    const QChar terminator = !first.isEmpty() && isNumeric(first.back()) ? QLatin1Char('#') : QLatin1Char('0');

    // Only the first key supplies the fixed text. "10,20" gets "#" and yields the piece ","; the
    // "#" itself is never stored, as no number follows it. "M0 5Z" gets "0", which closes the run
    // "Z" after the pieces "M" and " ".
    const QString pattern = first + terminator;
    int runStart = 0;
    for (int i = 0; i < pattern.size(); ++i) {
        if (isNumeric(pattern.at(i))) {
            if (i > runStart)
                m_pieces.push_back(pattern.mid(runStart, i - runStart));
            runStart = i + 1;
        }
    }

    bool failed = false;
    for (const QString& value : values) {
        const QString text = value.trimmed() + terminator;
        std::vector<double> numbers;
        int start = -1;
        for (int i = 0; i < text.size(); ++i) {
            if (isNumeric(text.at(i))) {
                if (start < 0)
                    start = i;
                continue;
            }
            if (start >= 0) {
                bool ok = false;
                const double number = text.mid(start, i - start).toDouble(&ok);
                if (!ok) {
                    failed = true;
                    break;
                }
                numbers.push_back(number);
                start = -1;
            }
        }
        m_values << numbers;
    }
    // Keys are blended number by number, so they need equal counts. One unreadable number or one
    // differing count drops them all, and valueForTime then returns an empty string.
    for (const auto& numbers : m_values)
        failed = failed || numbers.size() != m_values.front().size();
    if (failed)
        m_values.clear();
    m_valueCount = m_values.size();
}

QString AnimatableAttributeFloatList::valueForTime(int t) const
{
    if (m_values.isEmpty())
        return QString();
    int index0 = 0;
    int index1 = 0;
    double f = 0;
    calculateValues(t, index0, index1, f);
    const std::vector<double>& a0 = m_values.at(index0);
    const std::vector<double>& a1 = m_values.at(index1);
    QString result;
    size_t number = 0;
    size_t piece = 0;
    bool numberNext = m_startsWithNumber;
    // Numbers and pieces alternate, beginning with the kind the first key begins with; when one
    // kind runs out, the rest of the other follows. Keys "0,0" and "10,20" at a fraction of 0.5
    // give "5.000,10.000".
    while (number < a1.size() || piece < m_pieces.size()) {
        const bool takeNumber = (numberNext && number < a1.size()) || piece >= m_pieces.size();
        if (takeNumber) {
            result += numberText(a0[number] + (a1[number] - a0[number]) * f);
            ++number;
        } else {
            result += m_pieces[piece++];
        }
        numberNext = !numberNext;
    }
    return result;
}
