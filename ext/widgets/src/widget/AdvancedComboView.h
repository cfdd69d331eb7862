#pragma once

#include <QListView>

class MComboBox;

// The popup list of MComboBox. A wide view grows to its widest item instead of cutting item texts.
class AdvancedComboView : public QListView
{
public:
    AdvancedComboView(MComboBox* comboBox, bool wide);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    QStyleOptionViewItem viewOptions() const override;

private:
    MComboBox* m_comboBox;
    bool m_wide;
};
