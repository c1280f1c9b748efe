#pragma once
// What the slide container needs of its scroll view: the vertical normalised
// position (0 bottom, 1 top). The UI toolkit's scroll view provides it.
class IVerticalScrollView {
public:
    virtual ~IVerticalScrollView() = default;
    virtual float verticalNormalizedPosition() const = 0;
    virtual void setVerticalNormalizedPosition(float value) = 0;
};
