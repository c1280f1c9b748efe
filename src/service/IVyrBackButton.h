#pragma once
// A back button on the global back stack: a BACK key performs its click as
// if the wearer had clicked it.
class IVyrBackButton {
public:
    virtual ~IVyrBackButton() = default;
    virtual void ClickBack() = 0;
};
