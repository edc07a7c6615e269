// The demo game starts here.
@@TOP
