#pragma once

#include "clocks/uCategory.h"

#include <functional>

// Hands the definition lists' notifications to a function; a window keeps one and unregisters
// it when it goes.
class TNotifyForwarder : public INotifyListener
{
public:
    using THandler = std::function<void(int Kind, TBaseClockObject *Item)>;
    explicit TNotifyForwarder(THandler Handler) : FHandler(std::move(Handler)) {}
    void ObjectChanged(int Kind, TBaseClockObject *Item) override
    {
        if (FHandler)
            FHandler(Kind, Item);
    }

private:
    THandler FHandler;
};
