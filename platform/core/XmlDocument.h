#pragma once
// (XML document object over libxml2: to be written)
