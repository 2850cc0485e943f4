#pragma once
// (news window: to be written)
