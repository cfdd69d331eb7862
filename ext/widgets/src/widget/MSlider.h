#pragma once

#include <QMap>
#include <QPixmap>
#include <QPointer>
#include <QSlider>

class MSliderThumb;

// A slider whose handle is replaced by named thumbs. The thumb "default" is bound to the slider's own value, so
// towards its users the slider behaves like a QSlider. The minimum lies at the top (vertical) or left end. The
// groove is drawn from a style-sheet fragment rendered through a hidden plain slider into a cached picture.
class MSlider : public QSlider
{
    Q_OBJECT
    Q_PROPERTY(int grooveOffset READ grooveOffset WRITE setGrooveOffset)
    Q_PROPERTY(QString grooveEmptyStyle READ grooveEmptyStyle WRITE setGrooveEmptyStyle)
    Q_PROPERTY(QString grooveNormalStyle READ grooveNormalStyle WRITE setGrooveNormalStyle)
    Q_PROPERTY(QString grooveSelectedStyle READ grooveSelectedStyle WRITE setGrooveSelectedStyle)
    Q_PROPERTY(QString grooveBorderStyle READ grooveBorderStyle WRITE setGrooveBorderStyle)

public:
    explicit MSlider(QWidget* parent = nullptr);
    ~MSlider() override;

    // Replaces any thumb of that name. The thumb "default" follows the slider's value and sets it.
    MSliderThumb* addThumb(const QString& name);
    void removeThumb(const QString& name);

    void moveThumbTo(MSliderThumb* thumb, int value);
    int pointToValue(const QPoint& point) const;
    // Stacks the thumbs by zOrder: a higher zOrder on top, and among equal ones the later name.
    void updateThumbLayout();
    void updateBackground();

    // Margin in pixels between each end of the widget and the ends of the value scale.
    int grooveOffset() const { return m_grooveOffset; }
    void setGrooveOffset(int offset);
    // The style-sheet fragment the groove is painted from.
    QString grooveEmptyStyle() const { return m_grooveEmptyStyle; }
    void setGrooveEmptyStyle(const QString& style);
    // Kept for the theme; they do not change what the slider paints.
    QString grooveNormalStyle() const { return m_grooveNormalStyle; }
    void setGrooveNormalStyle(const QString& style);
    QString grooveSelectedStyle() const { return m_grooveSelectedStyle; }
    void setGrooveSelectedStyle(const QString& style);
    QString grooveBorderStyle() const { return m_grooveBorderStyle; }
    void setGrooveBorderStyle(const QString& style);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void sliderChange(SliderChange change) override;

protected slots:
    // Puts the default thumb at the slider's value without announcing it back to the slider.
    void defaultSliderSetValue(int value);

private slots:
    void thumbToggled(bool flag);
    void defaultSliderValueChanged(int value);

private:
    int scaleLength() const;
    void moveCurrentThumbTo(const QPoint& point);
    void placeThumbs();
    void setGrooveDirty();

    QPointer<QSlider> m_grooveSlider;
    MSliderThumb* m_currentThumb = nullptr;
    MSliderThumb* m_defaultThumb = nullptr;
    QMap<QString, MSliderThumb*> m_thumbs;
    bool m_pressed = false;
    bool m_guard = false;
    bool m_grooveDirty = true;
    QPixmap m_groove;
    QString m_grooveEmptyStyle;
    QString m_grooveNormalStyle;
    QString m_grooveSelectedStyle;
    QString m_grooveBorderStyle;
    int m_grooveOffset = 6;
};
