#pragma once

#include <platform/Service.h>

class sElementFactory;

// Which class of core object is made for an object type. Only the document layer knows every
// family of core objects (user, ERP menus, process browser), so it installs the factory that
// picks among them; until one is installed every object made here is a plain CoreObject.
Service<sElementFactory*>& core_object_factory();
// The installed factory, or the plain one when none is.
sElementFactory& get_core_object_factory();
