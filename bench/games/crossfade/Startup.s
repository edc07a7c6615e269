// 交互に重ねる 2 枚の絵：1 秒ずつのクロスフェードを終わりなく繰り返します。
@@TOP
\gvar,img,a,b
\scp,a
\l,"a.png"
\e
\scp,b
\l,"b.png"
@@loop
// b が現れる
\scp,eff
\c
\scp,b
\e
\scp,eff
\fdi,0,1000
\wait,1000
// a に戻る
\c
\scp,b
\d
\scp,eff
\fdi,0,1000
\wait,1000
\jmp,@@loop

@@reset
\go,@@TOP
