// デモゲームはここから始まります。
// 変数、ループ、場合分け、サブルーチンを使い、最後まで進んで終わります。
@@TOP
\svar,int,plays
\gvar,int,total,i,fib(10)
\gvar,str,greeting
\cal,plays=plays+1
\cal,greeting="こんにちは、"+"世界"

// 前に物語の途中で閉じていたら、そのときの場面から続けます（セーブスロット demo.svd）
\scp,dat
\g,"demo.svd"
\if,ResultInt==1
  \l,"demo.svd"
\fi
\scp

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

// 夕暮れの場面：背景が現れ、女の子が歩いてきて、星がまたたきます。
// それから夜の町へ移り、カメラが見渡して、夕暮れにもどり、暗く溶けていきます
\gvar,img,sky,girl,star
\scp,sky
\l,"bg\sky.png"
\a,0,0
\e
\a,255,1500
\scp,girl
\l,"chara\girl.png"
// 足元の中央を基準に、画面の左外から
\alg,1,2
\p,-150,590,10,0
\e
// 勢いよく出て、ゆっくり止まる
\mm,3
\p,300,590,10,2500
\scp,star
\l,"anim\sparkle.b"
\alg,1,1
\p,600,150,20,0
\a,0,0
\e
\a,255,800
\wait,3500
// 少しずつ右へ、ゆっくり動き出して
\scp,girl
\mm,4
\p,480,590,10,2000
\wait,2200

// 主人公の名前を尋ねます（テキスト入力ダイアログ）。前後の空白は除き、空なら
// 「ケル」のまま。[ はメッセージの命令と紛れないよう全角の ［ にします
\gvar,str,hero
\cal,hero="ケル"
\scp,dlg
\t,"名前の入力"
\c,"主人公の名前を入力してください。"
\p,hero
\l,16
\e
\scp
\if,ResultInt==1
  \trim,ResultStr
  \if,ResultStr!=""
    \rep,ResultStr,"[","［"
    \cal,hero=ResultStr
  \fi
\fi

// ここまでの場面をセーブします：スロット demo.svd（次に起動したとき、ここから続きます）と
// クイックセーブ（クイックロードでいつでもここへもどれます）
\scp,sys
\n,"デモ","夕暮れ","みおと一番星",""
\qs
\scp,dat
\s,"demo.svd"
\scp

// 遊び方：クリック、Enter、スペース、ホイールで先へ進みます。A で自動送り、
// S（または Ctrl を押したまま）でスキップします。誰も触らなければ自動送りで進み、
// クリックすると自動送りは止まります。
\scp,sys
// 自動送り（7 番）とスキップ（8 番）だけを許します。ほかの操作は閉じたままです
\lk,-385
\p,1

// メッセージウィンドウ：ルビ、色の変更、途中の待ちを入れて一文字ずつ表示します。
// 行のあいだはクリック待ちです。ページがいっぱいになると行が上へ流れます。
\gvar,img,box
\gvar,msg,talk
\scp,box
\fr,0,0,760,164,$A0101028
\p,20,420,50,0
\a,0,0
\e
\a,255,400
\scp,talk
\p,40,432,60,0
\ts,720,128
\e
\ac,"みお"
// 名前を呼んでくれます（\fmt で組み立てた文を \o で出します）
\fmt,"[s,24,24][pi,0,8][rp,0,-12]「%s、今日は[rb,夕焼,ゆうや]けがきれいだね。」[w,700]",hero
\o,ResultStr
\msg
\clk
\t,[n]「ほら、[c,$ffffe070]一番星[c]も光ってる。」
\msg
\clk
\t,[n]「あの星まで、歩いていけたらいいのに。」
\msg
\lg
\clk
// ここからは行が増えるたびにページが流れます
\as,1
\t,[n]「……ねえ、これからどうする？」
\msg
\lg

// 選択肢：二つのボタンのどちらかをクリックします。8 秒だれも選ばなければ
// 星を見に行き、また自動送りで進みます
\gvar,btn,choice(2)
\scp,choice(0)
\l,"anim\choice.b"
\ts,280,56
\t,[s,24,24][p,0,14][pc,星を見に行く]
\p,110,300,70,0
\ui,1
\us,"星"
\e
\scp,choice(1)
\l,"anim\choice.b"
\ts,280,56
\t,[s,24,24][p,0,14][pc,家に帰る]
\p,410,300,70,0
\ui,2
\us,"家"
\e
\btn,8000
\scp,choice(0)
\d
\scp,choice(1)
\d
\if,ResultBtnInt==0
  \scp,sys
  \p,1
\fi
\if,ResultBtnInt==2
  \jmp,@@home
\fi

@@stars
\scp,talk
\t,[n]「星を見に行こう！」
\msg
\lg
\clk
\cc
\d
\scp,box
\a,0,400
\wait,400
\scp,talk
// 夜へ：左から波打つように拭い去ります（ルールフェード）
\scp,eff
\c
\scp,girl
\d
\scp,star
\d
\scp,sky
\d
\gvar,img,night
\scp,night
\l,"bg\night.png"
\e
\scp,eff
\fdi,1,2000,"rule\wipe.bmp"
\wait,2200
// カメラが夜の町をゆっくり見渡します
\scp,cam
\mm,3
\p,400,0,3000
\wait,3400
// 夕暮れにもどります（クロスフェード）
\scp,eff
\c
\scp,night
\d
\scp,cam
\i
\scp,sky
\e
\scp,girl
\e
\scp,star
\e
\scp,eff
\fdi,0,1500
\wait,2500
// 暗く溶けていって終わります（色のフェード）
\fdo,2,1500,$FF000000,0
\wait,1600
\jmp,@@fin

// 家に帰る：女の子は左へ歩いていき、暗くなって終わります
@@home
\scp,talk
\t,[n]「うん、帰ろう。また明日ね。」
\msg
\lg
\clk
\cc
\d
\scp,box
\a,0,400
\scp,girl
\mm,3
\p,-200,590,10,2500
\scp,star
\a,0,1500
\wait,2600
\scp,eff
\fdo,2,1500,$FF000000,0
\wait,1600

@@fin
\scp

// おしまいに短いムービー（星空）を流します。少し間をおいて音楽が静かに消えていき、
// 1.5 秒たてば、ムービーの上をクリックして飛ばせます。
\wait,2500
\scp,snd(0)
\v,0,1500
\wait,1500
\scp,show
\l,"ending.mp4"
\p
\scp,snd(0)
\s
\scp

// 最後まで見たので、次はまた始めから
\scp,dat
\d,"demo.svd"
\scp
