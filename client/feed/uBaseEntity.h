#pragma once
// Common base of the message views that react to the pointer leaving them.

class TBaseEntity
{
public:
    virtual ~TBaseEntity() = default;
    // Called when the pointer leaves the view.
    virtual void MouseLeave() = 0;
};
