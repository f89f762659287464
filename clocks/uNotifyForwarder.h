#pragma once

#include "clocks/uCategory.h"

#include <functional>

// Hands the definition lists' notifications to a function; a window keeps one and unregisters
// it when it goes.
class TNotifyForwarder : public INotifyListener
{
public:
    using THandler = std::function<void(TObjectChange Change, TBaseClockObject *Item)>;
    explicit TNotifyForwarder(THandler Handler) : FHandler(std::move(Handler)) {}
    void ObjectChanged(TObjectChange Change, TBaseClockObject *Item) override
    {
        if (FHandler)
            FHandler(Change, Item);
    }

private:
    THandler FHandler;
};
