#pragma once
// (main window: to be written)
