/*
 * An event is stamped by sPublisher::publish through setPublisher before delivery, then handed by
 * connect to the subscriber of each matching subscription it reaches.
 */
#include <model/bus/sEvent.h>

#include <model/bus/sSubscriber.h>

sEvent::sEvent() = default;

sEvent::sEvent(const sType& type) : sElement(type) {}

sEvent::sEvent(const sType& type, sPublisher* publisher) : sElement(type), publisher(publisher) {}

sEvent::sEvent(const sEvent& other) : sElement(other), publisher(other.publisher) {}

sEvent& sEvent::operator=(const sEvent& other)
{
    if (this != &other) {
        sElement::operator=(other);
        publisher = other.publisher;
    }
    return *this;
}

sEvent::~sEvent() = default;

sType sEvent::getType() const
{
    return get_type();
}

sPublisher* sEvent::getPublisher() const
{
    return publisher;
}

void sEvent::setPublisher(sPublisher* p)
{
    publisher = p;
}

void sEvent::connect(sSubscriber* subscriber)
{
    // The subscriber may delete itself in process, so it is not touched after this call.
    subscriber->process(*this);
}
