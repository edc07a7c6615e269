// 800x600 の H.264 ムービー（10 秒、音つき）を画面いっぱいに終わりなく繰り返します。
@@TOP
\scp,show
\l,"bench.mp4"
@@loop
\p
\jmp,@@loop

@@reset
\go,@@TOP
