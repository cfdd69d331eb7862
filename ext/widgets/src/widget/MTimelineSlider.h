#pragma once

#include "widget/MSlider.h"

#include <QStringList>

// The seek bar: positions 0 ... 1000 stand for the times startTime ... endTime in milliseconds. Moving the thumb or
// clicking the groove announces the new time; hovering shows the time under the pointer as a tooltip, in the first
// display format that writes that time most exactly.
class MTimelineSlider : public MSlider
{
    Q_OBJECT
    Q_PROPERTY(qint64 startTime READ startTime WRITE setStartTime)
    Q_PROPERTY(qint64 endTime READ endTime WRITE setEndTime)
    Q_PROPERTY(qint64 time READ time WRITE setTime NOTIFY timeChanged)
    Q_PROPERTY(QString styleTag READ styleTag WRITE setStyleTag)
    Q_PROPERTY(QStringList displayFormatList READ displayFormatList WRITE setDisplayFormatList)

public:
    explicit MTimelineSlider(QWidget* parent = nullptr);

    qint64 startTime() const { return m_startTime; }
    void setStartTime(qint64 start);
    qint64 endTime() const { return m_endTime; }
    void setEndTime(qint64 end);
    void setTimeRange(qint64 start, qint64 end);

    // The last time announced.
    qint64 time() const { return m_time; }
    // Moves the thumb; the time is taken over when the move comes back as a value change.
    void setTime(qint64 time);
    // Back to position 0 and time 0 without any signal.
    void reset();

    int time2position(qint64 time) const;
    qint64 position2time(int position) const;

    QString styleTag() const { return m_styleTag; }
    void setStyleTag(const QString& tag);
    QStringList displayFormatList() const { return m_displayFormatList; }
    void setDisplayFormatList(const QStringList& formats);

signals:
    void timeChanged(qint64 time);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;

private slots:
    void onValueChanged(int value);

private:
    // The time under a horizontal pointer position, written in the best display format.
    QString hoverText(int x) const;

    QString m_styleTag;
    QStringList m_displayFormatList;
    qint64 m_startTime = 0;
    qint64 m_endTime = 0;
    qint64 m_time = 0;
};
