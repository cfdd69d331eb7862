#pragma once

#include <QLabel>

#include <string>

// A label that shortens its text to its width (the full text becomes the tooltip) and can report clicks.
class MLabel : public QLabel
{
    Q_OBJECT
    Q_PROPERTY(QString originalText READ originalText WRITE setOriginalText NOTIFY originalTextChanged)
    Q_PROPERTY(bool eliding READ isEliding WRITE setEliding)
    Q_PROPERTY(bool clickable READ isClickable WRITE setClickable)

public:
    static const std::string CLICKABLE; // the name of the property "clickable"

    explicit MLabel(QWidget* parent = nullptr);

    // The full text as it was given, without the direction marks the label keeps around it.
    QString originalText() const;
    void setOriginalText(const QString& text);
    bool isEliding() const { return m_eliding; }
    void setEliding(bool eliding);
    bool isClickable() const { return m_clickable; }
    void setClickable(bool clickable);

signals:
    void clicked();
    void originalTextChanged(QString text);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateShownText();

    QString m_originalText;
    bool m_eliding = true;
    bool m_clickable = true;
};
