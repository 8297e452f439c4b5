/* The demo storage processor's kernel: the tick values an extension reads when it loads. */
unsigned long long KeTickCount = 0x2A5F00;
unsigned int KeMaximumIncrement = 156250;
