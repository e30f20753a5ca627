#pragma once
// The platform's base object with run-time class information: every class that declares it has
// one class record (its name, its object size and its base class), so that a caller holding a
// CObject* can ask what it holds.
#include <cstdint>

#include "zelcommon/export.h"

struct ZELCOMMON_API CRuntimeClass {
    const char* m_lpszClassName;
    int32_t m_nObjectSize;
    const CRuntimeClass* m_pBaseClass;  // null for CObject

    // True when this is base or a class derived from it.
    bool IsDerivedFrom(const CRuntimeClass* base) const;
};

class ZELCOMMON_API CObject {
public:
    virtual ~CObject();
    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;

    virtual const CRuntimeClass* GetRuntimeClass() const;
    bool IsKindOf(const CRuntimeClass* cls) const;

    static const CRuntimeClass classCObject;
    static const CRuntimeClass* GetThisClass();

protected:
    CObject() = default;
};

#define RUNTIME_CLASS(class_name) (class_name::GetThisClass())

// In the class body: the class record and its accessors.
#define DECLARE_DYNAMIC(class_name)               \
public:                                           \
    static const CRuntimeClass class##class_name; \
    static const CRuntimeClass* GetThisClass();   \
    const CRuntimeClass* GetRuntimeClass() const override;

// In one source file. The record is a constant, filled before any code runs.
#define IMPLEMENT_DYNAMIC(class_name, base_class_name)                                                          \
    const CRuntimeClass class_name::class##class_name = {#class_name, static_cast<int32_t>(sizeof(class_name)), \
                                                         &base_class_name::class##base_class_name};             \
    const CRuntimeClass* class_name::GetThisClass() { return &class_name::class##class_name; }                  \
    const CRuntimeClass* class_name::GetRuntimeClass() const { return &class_name::class##class_name; }
