#pragma once

#include <QToolButton>

// The start page's run toggle: a checkable button that also works from the keyboard (Tab gives
// it the focus, Space and Enter switch it) and that knows when its switch is under way. Its
// focus ring shows as the platform shows focus cues.
class TRunToggle : public QToolButton {
    Q_OBJECT
public:
    explicit TRunToggle(QWidget* parent = nullptr);

    // Busy while a switch runs: disabled, and told so to assistive technology. The focus it
    // had before comes back with the end of the switch, so that the keys go on working.
    bool IsBusy() const { return FBusy; }
    void SetBusy(bool busy);

    // What assistive technology hears while the caption is empty during a switch: the caption
    // from before it.
    QString SpokenCaption() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void initStyleOption(QStyleOptionToolButton* option) const override;

private:
    bool FBusy = false;
    bool FRefocus = false;
    QString FCaptionBeforeBusy;
};
