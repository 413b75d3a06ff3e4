#pragma once

#include <QWidget>

class DaisyButton;
class QButtonGroup;

// "Sort": three buttons for name, date and number; the chosen one shows its direction.
class SortSelector : public QWidget
{
    Q_OBJECT

public:
    // The button group's ids, and the sort modes of ascending order.
    enum Type { Name = 0, Date = 2, Number = 4 };

    explicit SortSelector(QWidget *parent);

    void showSortMode(int mode);
    DaisyButton *button(int index) const { return m_buttons[index]; }

signals:
    void buttonClicked(int type);

protected:
    // The arrow keys move the focus among the three buttons.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QButtonGroup *m_group;
    DaisyButton *m_buttons[3];
};
