#pragma once
// Screens that hear the controller's BACK and HOME keys, whether or not they
// are in front; each decides for itself whether to act.
class IVyrMenuEventDefault {
public:
    virtual ~IVyrMenuEventDefault() = default;
    virtual void OnBACK() = 0;
    virtual void OnHOME() = 0;
};
