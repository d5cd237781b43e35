#pragma once

namespace Engine {

// Base of every kind that is created by its type name (records and the polymorphic values
// fields point at). Its fields are declared by a VisitFields template like any other type.
class Serializable {
public:
    virtual ~Serializable() = default;
};

}  // namespace Engine
