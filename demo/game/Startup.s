// デモゲームはここから始まります。
// 変数、ループ、場合分け、サブルーチンを使い、最後まで進んで終わります。
@@TOP
\svar,int,plays
\gvar,int,total,i,fib(10)
\gvar,str,greeting
\cal,plays=plays+1
\cal,greeting="こんにちは、"+"世界"

// 1 から 10 までの和
\for,i=1,i<=10,i++
  \cal,total=total+i
\next

// フィボナッチ数列をサブルーチンで作ります
\sub,@@fibonacci,self,10

\case,total
\ans,55
  \cal,greeting=greeting+"（計算は正しい）"
\else
  \cal,greeting="計算が違います"
\end
\jmp,@@end

@@fibonacci
\var,int,k
\cal,fib(0)=0,fib(1)=1
\for,k=2,k<ParamInt(0),k++
  \cal,fib(k)=fib(k-1)+fib(k-2)
\next
\ret

@@reset
\go,@@TOP

@@end
// 音楽（1 秒目から 9 秒目までをループ）と効果音を一度鳴らします
\scp,snd(0)
\l,"bgm\theme.ogg"
\p,1
\scp,dsnd(0)
\l,"se\chime.ogg"
\p
\scp
