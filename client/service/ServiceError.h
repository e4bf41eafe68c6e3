#pragma once

#include <QString>

#include <stdexcept>

namespace velmor {

// A failure that an operation passes to its caller instead of catching it: the three
// operations that let failures pass, and the decoders of pushed text.
class ServiceError : public std::runtime_error
{
public:
    explicit ServiceError(const QString &what) : std::runtime_error(what.toStdString()) {}
};

} // namespace velmor
