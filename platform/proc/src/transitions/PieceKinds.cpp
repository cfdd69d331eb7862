// The kinds that move pieces of the first picture: origami pleats, valley and flaps, shatter, twist and page turn.
// They draw with QPainter on a QImage over the output frame, with QTransform for the pieces' turns and perspective.
#include "PixelLoops.h"
#include "TransitionRenderer.h"

#include "Korrin/Proc/SettingsTransitions.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QTransform>

#include <cstring>
#include <optional>
#include <vector>

namespace Korrin {
namespace Proc {

namespace {

QImage ImageOf(const ConstPictureView& picture)
{
    return QImage(picture.data, picture.width, picture.height, picture.stride, QImage::Format_RGB32);
}

QImage ImageOf(const PictureView& picture)
{
    return QImage(picture.data, picture.width, picture.height, picture.stride, QImage::Format_RGB32);
}

// A painter over the output, which starts as a copy of `start`.
struct Canvas
{
    Canvas(const TransitionFrames& frames, const ConstPictureView& start)
        : image(ImageOf(frames.out))
    {
        CopyPicture(start, frames.out);
        painter.begin(&image);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
    }

    QImage image;
    QPainter painter;
};

// Darkens the area by `amount` (0 to 1) of black.
void Shade(QPainter& painter, const QPainterPath& area, double amount)
{
    if (amount <= 0.0)
        return;
    painter.fillPath(area, QColor(0, 0, 0, std::clamp(static_cast<int>(amount * 255 + 0.5), 0, 255)));
}

// The first picture folds in `num` accordion strips toward the direction, revealing the second.
class OrigamiPleats final : public TransitionRenderer
{
public:
    explicit OrigamiPleats(const SettingsTransitionOrigamiPleats& record)
        : m_direction(record.GetDir() <= SettingsTransitionOrigamiPleats::DIRECTION_DOWN
                ? record.GetDir()
                : SettingsTransitionOrigamiPleats::DIRECTION_LEFT)
        , m_count(std::clamp(record.GetNum(), 1u, 64u))
    { }

    void Render(const TransitionFrames& frames, double p) const override
    {
        const QImage first = ImageOf(frames.from);
        Canvas canvas(frames, frames.to);
        const bool across = m_direction <= SettingsTransitionOrigamiPleats::DIRECTION_RIGHT; // strips are columns
        const double length = across ? frames.Width() : frames.Height();
        const int count = std::min<int>(m_count, std::max(1, static_cast<int>(length)));
        const double angle = p * kPi / 2;
        const double strip = length / count;
        const double folded = strip * std::cos(angle);
        const bool toStart = m_direction == SettingsTransitionOrigamiPleats::DIRECTION_LEFT
            || m_direction == SettingsTransitionOrigamiPleats::DIRECTION_UP;
        if (folded < 0.01)
            return;
        for (int i = 0; i < count; ++i) {
            // Strip i keeps its place in the pack: the pack lies against the edge it folds toward.
            const double from = i * strip;
            const double to = toStart ? i * folded : length - (count - i) * folded;
            const QRectF source
                = across ? QRectF(from, 0, strip, frames.Height()) : QRectF(0, from, frames.Width(), strip);
            const QRectF target
                = across ? QRectF(to, 0, folded, frames.Height()) : QRectF(0, to, frames.Width(), folded);
            canvas.painter.drawImage(target, first, source);
            QPainterPath area;
            area.addRect(target);
            Shade(canvas.painter, area, std::sin(angle) * (i % 2 == 0 ? 0.15 : 0.55));
        }
    }

private:
    SettingsTransitionOrigamiPleats::Direction m_direction;
    unsigned m_count;
};

// A part of a picture drawn through a projective map, a row of the output at a time: every output pixel whose centre
// the map's inverse takes into `part` reads the picture there (bilinear, edge pixels repeated), scaled toward black by
// `shade` / 256. The places along a row are the inverse's two linear forms over a third.
class ProjectedPart
{
public:
    ProjectedPart(const ConstPictureView& picture, const QRectF& part, const QTransform& map, int shade, int outWidth)
        : m_picture(picture)
        , m_part(part)
        , m_back(map.inverted(&m_valid))
        , m_shade(shade)
    {
        const QRectF reach = map.mapRect(part);
        m_begin = std::clamp(static_cast<int>(std::floor(reach.left())), 0, outWidth);
        m_end = std::clamp(static_cast<int>(std::ceil(reach.right())), m_begin, outWidth);
        const size_t count = static_cast<size_t>(m_end - m_begin);
        m_xs.resize(count);
        m_ys.resize(count);
        m_samples.resize(count);
        // Where vertical lines stay vertical the inverse's divisor depends on x alone: its reciprocals are kept.
        if (m_valid && m_back.m23() == 0.0) {
            m_reciprocals.resize(count);
            for (size_t i = 0; i < count; ++i) {
                const double w = m_back.m13() * (m_begin + i + 0.5) + m_back.m33();
                m_reciprocals[i] = w > 0 ? 1.0 / w : kBehind;
            }
        }
    }

    // The output columns [begin, end) of row y that the part covers, worked out for Draw; begin == end for none.
    std::pair<int, int> Place(int y)
    {
        m_first = m_last = 0;
        if (!m_valid || m_begin == m_end)
            return { m_begin, m_begin };
        const int count = m_end - m_begin;
        const double centreY = y + 0.5;
        const double uAt = m_back.m21() * centreY + m_back.m31();
        const double vAt = m_back.m22() * centreY + m_back.m32();
        const double wAt = m_back.m23() * centreY + m_back.m33();
        const double u0 = m_back.m11(), v0 = m_back.m12(), w0 = m_back.m13();
        const double start = m_begin + 0.5;
        double* xs = m_xs.data();
        double* ys = m_ys.data();
        // In the sampler's units, pixel i's centre at i; a point behind the eye lands outside the part.
        if (!m_reciprocals.empty()) {
            const double* reciprocals = m_reciprocals.data();
            for (int i = 0; i < count; ++i) {
                const double x = start + i;
                xs[i] = (u0 * x + uAt) * reciprocals[i] - 0.5;
                ys[i] = (v0 * x + vAt) * reciprocals[i] - 0.5;
            }
        } else {
            for (int i = 0; i < count; ++i) {
                const double x = start + i;
                const double w = w0 * x + wAt;
                const double scale = w > 0 ? 1.0 / w : kBehind;
                xs[i] = (u0 * x + uAt) * scale - 0.5;
                ys[i] = (v0 * x + vAt) * scale - 0.5;
            }
        }
        const double left = m_part.left() - 0.5, right = m_part.right() - 0.5;
        const double top = m_part.top() - 0.5, bottom = m_part.bottom() - 0.5;
        const auto inside = [&](int i) { return xs[i] >= left && xs[i] < right && ys[i] >= top && ys[i] < bottom; };
        // The part is convex: its pixels along a row make one run.
        int first = 0;
        while (first < count && !inside(first))
            ++first;
        int last = count;
        while (last > first && !inside(last - 1))
            --last;
        m_first = first;
        m_last = last;
        return { m_begin + first, m_begin + last };
    }

    // Draws the columns the last Place gave into `row`, the row it was worked out for.
    void Draw(uint8_t* row)
    {
        const int count = m_last - m_first;
        if (count <= 0)
            return;
        SampleRow(m_picture, m_xs.data() + m_first, m_ys.data() + m_first, m_samples.data(), count);
        DimRow(reinterpret_cast<const uint8_t*>(m_samples.data()), m_shade, row + (m_begin + m_first) * 4, count);
    }

private:
    // The scale of a point behind the eye: it lands far outside the part.
    static constexpr double kBehind = -1e9;

    ConstPictureView m_picture;
    QRectF m_part;
    bool m_valid = false;
    QTransform m_back;
    int m_shade;
    int m_begin = 0;
    int m_end = 0;
    int m_first = 0; // the last placed run, from m_begin
    int m_last = 0;
    std::vector<double> m_xs;
    std::vector<double> m_ys;
    std::vector<uint32_t> m_samples;
    std::vector<double> m_reciprocals; // of the divisor at each column, where it depends on x alone
};

// The weight of 0 to 256 that darkens by `amount` (0 to 1) of black.
int ShadeWeight(double amount)
{
    const int alpha = std::clamp(static_cast<int>(amount * 255 + 0.5), 0, 255);
    return ((255 - alpha) * 256 + 127) / 255;
}

// Both halves of the first picture fold back about the vertical centre line, darkening, with the second behind.
class OrigamiValley final : public TransitionRenderer
{
public:
    void Render(const TransitionFrames& frames, double p) const override
    {
        const double w = frames.Width(), h = frames.Height();
        const double angle = p * kPi / 2;
        const double half = w / 2;
        const double width = half * std::cos(angle);
        if (width < 0.01) {
            CopyPicture(frames.to, frames.out);
            return;
        }
        // The outer edge goes away from the viewer and looks shorter.
        const double focal = 2 * w;
        const double shrink = focal / (focal + half * std::sin(angle));
        const double top = h / 2 * (1 - shrink), bottom = h / 2 * (1 + shrink);
        const QPolygonF left(
            { QPointF(half - width, top), QPointF(half, 0), QPointF(half, h), QPointF(half - width, bottom) });
        const QPolygonF right(
            { QPointF(half, 0), QPointF(half + width, top), QPointF(half + width, bottom), QPointF(half, h) });
        const QRectF leftSource(0, 0, half, h);
        const QRectF rightSource(half, 0, w - half, h);
        const int shade = ShadeWeight(0.6 * std::sin(angle));
        std::vector<ProjectedPart> halves;
        for (const auto& [source, target] : { std::pair(leftSource, left), std::pair(rightSource, right) }) {
            QTransform transform;
            const QPolygonF corners({ source.topLeft(), source.topRight(), source.bottomRight(), source.bottomLeft() });
            if (QTransform::quadToQuad(corners, target, transform))
                halves.emplace_back(frames.from, source, transform, shade, frames.Width());
        }
        for (int y = 0; y < frames.Height(); ++y) {
            // The second picture where neither half covers the row, then the halves, the right one over the left.
            int uncovered = 0;
            std::pair<int, int> runs[2] = {};
            for (size_t i = 0; i < halves.size(); ++i)
                runs[i] = halves[i].Place(y);
            std::sort(std::begin(runs), std::begin(runs) + halves.size());
            uint8_t* row = frames.out.Row(y);
            const uint8_t* behind = frames.to.Row(y);
            for (size_t i = 0; i < halves.size(); ++i) {
                if (runs[i].first > uncovered)
                    std::memcpy(row + uncovered * 4, behind + uncovered * 4, (runs[i].first - uncovered) * 4u);
                uncovered = std::max(uncovered, runs[i].second);
            }
            std::memcpy(row + uncovered * 4, behind + uncovered * 4, (frames.Width() - uncovered) * 4u);
            for (ProjectedPart& part : halves)
                part.Draw(row);
        }
    }
};

// How far strip k of `count` has turned at progress p: several strips start within the first half of the span and
// turn over half of it; a single strip turns over the whole span.
struct StripTurn
{
    StripTurn(int k, int count, double p)
    {
        const double stagger = count > 1 ? 0.5 : 0.0;
        const double start = count > 1 ? stagger * k / (count - 1) : 0.0;
        turn = Clamp01((p - start) / (1.0 - stagger)) * kPi;
        back = turn > kPi / 2;
        face = back ? turn - kPi : turn;
    }
    bool Turning() const { return turn > 0 && turn < kPi; }

    double turn; // 0 to pi
    bool back; // past half-way: the back shows
    double face; // the turn of the face seen, -pi / 2 to pi / 2
};

// Strips that turn about their centre lines, the first picture on their front and the second on their back, one
// after another along the direction (angle in radians, 0 toward +x), with black behind a turning strip.
void TurnStrips(const TransitionFrames& frames, double p, double direction, int count)
{
    const QImage first = ImageOf(frames.from);
    const QImage second = ImageOf(frames.to);
    Canvas canvas(frames, p < 0.5 ? frames.from : frames.to);
    const double w = frames.Width(), h = frames.Height();
    const double ux = std::cos(direction), uy = std::sin(direction);
    const double halfAlong = (std::fabs(ux) * w + std::fabs(uy) * h) / 2;
    const double halfAcross = (std::fabs(uy) * w + std::fabs(ux) * h) / 2 + 1;
    const double strip = 2 * halfAlong / count;
    const QTransform toLocal = QTransform::fromTranslate(-w / 2, -h / 2) * QTransform().rotateRadians(-direction);
    const QTransform fromLocal = QTransform().rotateRadians(direction) * QTransform::fromTranslate(w / 2, h / 2);
    for (int k = 0; k < count; ++k) {
        const StripTurn turn(k, count, p);
        const double middle = -halfAlong + (k + 0.5) * strip;
        // The strip's own frame: x along the direction from its centre line.
        const QTransform toStrip = toLocal * QTransform::fromTranslate(-middle, 0);
        const QTransform fromStrip = QTransform::fromTranslate(middle, 0) * fromLocal;
        const double c = std::cos(turn.face);
        const QTransform turnIt(c, 0, 0, 1, 0, 0);
        QPainterPath band;
        band.addPolygon(fromLocal.map(QPolygonF(QRectF(middle - strip / 2, -halfAcross, strip, 2 * halfAcross))));
        if (turn.Turning())
            canvas.painter.fillPath(band, Qt::black);
        if (std::fabs(c) < 1e-3)
            continue;
        // The strip's own part of the picture, turned: clipped to the turned strip.
        canvas.painter.save();
        canvas.painter.setTransform(toStrip * turnIt * fromStrip);
        canvas.painter.setClipPath(band);
        canvas.painter.drawImage(0, 0, turn.back ? second : first);
        if (turn.Turning())
            Shade(canvas.painter, band, 0.5 * std::fabs(std::sin(turn.face)));
        canvas.painter.restore();
    }
}

// `num` flaps side by side turn over one after another from the left, in perspective, the first picture on their
// front and the second on their back and behind them. Each flap is its column of the picture drawn through the
// perspective of its turn, a row at a time.
class OrigamiFlips final : public TransitionRenderer
{
public:
    explicit OrigamiFlips(const SettingsTransitionOrigamiFlips& record)
        : m_count(std::clamp(record.GetNum(), 1u, 64u))
    { }

    void Render(const TransitionFrames& frames, double p) const override
    {
        const int count = std::min<int>(m_count, frames.Width());
        const double w = frames.Width(), h = frames.Height();
        const double strip = w / count;
        const double focal = 3 * std::max(w, h);
        // Each flap's columns of the second picture behind it while it turns, and its turned picture if it shows.
        struct Flap
        {
            bool behind;
            int begin, end; // the columns whose centres lie in the flap
            std::optional<ProjectedPart> face;
        };
        std::vector<Flap> flaps;
        flaps.reserve(static_cast<size_t>(count));
        for (int k = 0; k < count; ++k) {
            const StripTurn turn(k, count, p);
            const double left = k * strip, middle = left + strip / 2;
            Flap flap { turn.Turning(), std::clamp(static_cast<int>(std::ceil(left - 0.5)), 0, frames.Width()),
                std::clamp(static_cast<int>(std::ceil(left + strip - 0.5)), 0, frames.Width()), std::nullopt };
            const double c = std::cos(turn.face), s = std::sin(turn.face) / focal;
            if (std::fabs(c) >= 1e-3) {
                // About the flap's centre line: x' = c x / (s x + 1), y' = y / (s x + 1), y from the middle row.
                const QTransform map = QTransform::fromTranslate(-middle, -h / 2)
                    * QTransform(c, 0, s, 0, 1, 0, 0, 0, 1) * QTransform::fromTranslate(middle, h / 2);
                const int shade = turn.Turning() ? ShadeWeight(0.5 * std::fabs(std::sin(turn.face))) : 256;
                flap.face.emplace(
                    turn.back ? frames.to : frames.from, QRectF(left, 0, strip, h), map, shade, frames.Width());
            }
            flaps.push_back(std::move(flap));
        }
        const ConstPictureView& base = p < 0.5 ? frames.from : frames.to;
        const size_t bytes = static_cast<size_t>(frames.Width()) * 4;
        for (int y = 0; y < frames.Height(); ++y) {
            uint8_t* row = frames.out.Row(y);
            std::memcpy(row, base.Row(y), bytes);
            for (Flap& flap : flaps) {
                if (flap.behind && flap.end > flap.begin)
                    std::memcpy(row + flap.begin * 4, frames.to.Row(y) + flap.begin * 4,
                        static_cast<size_t>(flap.end - flap.begin) * 4);
                if (flap.face) {
                    flap.face->Place(y);
                    flap.face->Draw(row);
                }
            }
        }
    }

private:
    unsigned m_count;
};

// Strips across the direction turn over one after another along it.
class Twist final : public TransitionRenderer
{
public:
    explicit Twist(const SettingsTransitionTwist& record)
    {
        // Down, left, left-down, left-up, right, right-down, right-up, up, as angles with y downward.
        static const double angles[8] = { 90, 180, 135, 225, 0, 45, 315, 270 };
        const int type = record.GetType() >= 0 && record.GetType() < 8 ? record.GetType() : 0;
        m_direction = angles[type] * kPi / 180;
    }

    void Render(const TransitionFrames& frames, double p) const override
    {
        TurnStrips(frames, p, m_direction, std::min(12, std::max(frames.Width(), frames.Height())));
    }

private:
    double m_direction = kPi / 2;
};

// num x num shards of the first picture fly off (outward, up or down), turning, one after another.
class Shatter final : public TransitionRenderer
{
public:
    explicit Shatter(const SettingsTransitionShatter& record)
        : m_count(std::clamp(record.GetNum(), 1u, 32u))
        , m_direction(record.GetDir() <= SettingsTransitionShatter::DIRECTION_DOWN
                  ? record.GetDir()
                  : SettingsTransitionShatter::DIRECTION_OUTWARD)
    { }

    void Render(const TransitionFrames& frames, double p) const override
    {
        const QImage first = ImageOf(frames.from);
        Canvas canvas(frames, frames.to);
        canvas.painter.setRenderHint(QPainter::Antialiasing);
        const int w = frames.Width(), h = frames.Height();
        const int columns = std::min<int>(m_count, std::max(1, w / 2));
        const int rows = std::min<int>(m_count, std::max(1, h / 2));
        const double diagonal = std::hypot(w, h);
        for (int j = 0; j < rows; ++j) {
            for (int i = 0; i < columns; ++i) {
                // Whole pixels, so that the shards at rest make the first picture exactly.
                const int left = static_cast<int>(std::lround(static_cast<double>(i) * w / columns));
                const int right = static_cast<int>(std::lround(static_cast<double>(i + 1) * w / columns));
                const int top = static_cast<int>(std::lround(static_cast<double>(j) * h / rows));
                const int bottom = static_cast<int>(std::lround(static_cast<double>(j + 1) * h / rows));
                const QRect shard(left, top, right - left, bottom - top);
                const QPointF centre = QRectF(shard).center();
                const double dx = centre.x() - w / 2.0, dy = centre.y() - h / 2.0;
                const double jitter = Hash01(i, j, 32);
                double start = 0.5 * jitter;
                if (m_direction == SettingsTransitionShatter::DIRECTION_OUTWARD)
                    start = 0.35 * std::hypot(dx, dy) / (diagonal / 2) + 0.15 * jitter;
                const double q = Clamp01((p - start) / 0.5);
                if (q >= 1.0)
                    continue;
                QPointF move;
                if (m_direction == SettingsTransitionShatter::DIRECTION_OUTWARD) {
                    const double length = std::max(1e-9, std::hypot(dx, dy));
                    move = length > 1e-6 ? QPointF(dx / length, dy / length) : QPointF(0, -1);
                    move *= q * q * diagonal;
                } else {
                    const double sign = m_direction == SettingsTransitionShatter::DIRECTION_UP ? -1.0 : 1.0;
                    move = QPointF((jitter - 0.5) * 0.4 * w * q, sign * q * q * 1.5 * h);
                }
                const double spin = (Hash01(i, j, 33) - 0.5) * 360.0 * q;
                const double size = 1.0 - 0.4 * q;
                QTransform transform = QTransform::fromTranslate(-centre.x(), -centre.y());
                transform *= QTransform().rotate(spin);
                transform *= QTransform::fromScale(size, size);
                transform *= QTransform::fromTranslate(centre.x() + move.x(), centre.y() + move.y());
                canvas.painter.setTransform(transform);
                canvas.painter.setOpacity(1.0 - SmoothStep(0.6, 1.0, q));
                canvas.painter.drawImage(shard.topLeft(), first, shard);
            }
        }
    }

private:
    unsigned m_count;
    SettingsTransitionShatter::Direction m_direction;
};

// A page curls from a bottom corner toward the opposite upper corner: the part of the first picture beyond the fold
// turns over onto it, showing its back (the first picture mirrored and dimmed, or a plain light sheet with a shadow),
// and uncovers the second.
class Pageturn final : public TransitionRenderer
{
public:
    explicit Pageturn(const SettingsTransitionPageturn& record)
        : m_right(record.GetDir() == SettingsTransitionPageturn::DIRECTION_RIGHT_UP)
        , m_plain(record.GetType() == SettingsTransitionPageturn::TYPE_PLAIN_BACK)
    { }

    void Render(const TransitionFrames& frames, double p) const override
    {
        const QImage first = ImageOf(frames.from);
        const QImage second = ImageOf(frames.to);
        Canvas canvas(frames, frames.from);
        const double w = frames.Width(), h = frames.Height();
        const double diagonal = std::hypot(w, h);
        const QPointF corner = m_right ? QPointF(0, h) : QPointF(w, h);
        const QPointF toward = m_right ? QPointF(w / diagonal, -h / diagonal) : QPointF(-w / diagonal, -h / diagonal);
        // The fold line lies `fold` along the way from the corner; two pixels beyond the far corner at the end.
        const double fold = p * (diagonal + 2);
        if (fold <= 0)
            return;
        const QPointF across(-toward.y(), toward.x());
        const QPointF onFold = corner + toward * fold;
        const double far = 4 * diagonal;
        QPolygonF lifted({ onFold + across * far, onFold - across * far, onFold - across * far - toward * far,
            onFold + across * far - toward * far });
        const QPolygonF page = QPolygonF(QRectF(0, 0, w, h)).intersected(lifted);
        QPainterPath liftedArea;
        liftedArea.addPolygon(page);
        canvas.painter.setRenderHint(QPainter::Antialiasing);

        // The second picture where the page has lifted, with a shadow along the fold.
        canvas.painter.save();
        canvas.painter.setClipPath(liftedArea);
        canvas.painter.drawImage(0, 0, second);
        QLinearGradient shadow(onFold, onFold - toward * (0.05 * diagonal));
        shadow.setColorAt(0, QColor(0, 0, 0, static_cast<int>(110 * std::sin(kPi * p))));
        shadow.setColorAt(1, QColor(0, 0, 0, 0));
        canvas.painter.fillPath(liftedArea, shadow);
        canvas.painter.restore();

        // The turned part: the lifted page mirrored across the fold line.
        const double d = fold + (corner.x() * toward.x() + corner.y() * toward.y());
        const double a = toward.x(), b = toward.y();
        const QTransform mirror(1 - 2 * a * a, -2 * a * b, -2 * a * b, 1 - 2 * b * b, 2 * d * a, 2 * d * b);
        canvas.painter.save();
        canvas.painter.setTransform(mirror);
        canvas.painter.setClipPath(liftedArea);
        if (m_plain) {
            canvas.painter.fillPath(liftedArea, QColor(238, 235, 228));
        } else {
            canvas.painter.drawImage(0, 0, first);
            canvas.painter.fillPath(liftedArea, QColor(0, 0, 0, 90));
        }
        canvas.painter.restore();
    }

private:
    bool m_right;
    bool m_plain;
};

} // namespace

template <> std::unique_ptr<TransitionRenderer> MakeTransitionRenderer(const SettingsTransitionOrigamiPleats& record)
{
    return std::make_unique<OrigamiPleats>(record);
}

template <> std::unique_ptr<TransitionRenderer> MakeTransitionRenderer(const SettingsTransitionOrigamiValley&)
{
    return std::make_unique<OrigamiValley>();
}

template <> std::unique_ptr<TransitionRenderer> MakeTransitionRenderer(const SettingsTransitionOrigamiFlips& record)
{
    return std::make_unique<OrigamiFlips>(record);
}

template <> std::unique_ptr<TransitionRenderer> MakeTransitionRenderer(const SettingsTransitionTwist& record)
{
    return std::make_unique<Twist>(record);
}

template <> std::unique_ptr<TransitionRenderer> MakeTransitionRenderer(const SettingsTransitionShatter& record)
{
    return std::make_unique<Shatter>(record);
}

template <> std::unique_ptr<TransitionRenderer> MakeTransitionRenderer(const SettingsTransitionPageturn& record)
{
    return std::make_unique<Pageturn>(record);
}

} // namespace Proc
} // namespace Korrin
